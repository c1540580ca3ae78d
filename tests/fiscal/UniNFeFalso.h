// A stand-in of the outside transmitter UniNFe for the tests of the folder exchange: it takes the
// requests out of the send folder and answers from a script (authorised, refused through the
// batch and its receipt, an error report, silence; the consultation, events, status, voiding).
// It runs in the emitter's pause between two checks, so every run is the same and takes no time.
#pragma once

#include "NotaTeste.h"
#include "RegrasNFeTeste.h"
#include "fiscal/UTrocaArquivosNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// In a namespace of its own: a test file's helpers of the same names stay its own in a batch.
namespace UniNFeFalsoTeste {

inline void Gravar(const QString &arquivo, const QByteArray &dados)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

inline QString Local(const QString &valor)
{
    return TrocaArquivosNFe::PastaLocal(valor);
}

// What the stand-in does with a note it takes.
enum class Modo { Autorizar, RecusarPelaCadeia, RelatorioDeErro, AutorizadoIlegivel, Silencio };

class UniNFeFalso
{
public:
    Modo modo = Modo::Autorizar;
    QString cStatConsulta = QStringLiteral("100"); // the consultation's answer
    // The refusal of RecusarPelaCadeia (a duplicate by default), as the answer file writes it.
    QString cStatRecusa = QStringLiteral("204");
    QString xMotivoRecusa = QStringLiteral("Rejei&ccedil;&atilde;o: Duplicidade de NF-e &lt;nRec&gt;");
    QString cStatEvento;                 // empty: events authorised
    bool eventoComErro = false;          // the request moved to the error folder
    bool comRelatorio = false;           // status, consultation and voiding answered by an error report
    bool inutilizacaoAutorizada = false; // the voiding archived under the month of the request
    QString mesEventos = QStringLiteral("202401"); // the archive month of authorised events (the note's)
    QStringList recebidos;               // request names, in the order taken
    QStringList conteudos;
    std::function<void()> aoPassar; // runs on each pause (second operations)
    int passos = 0;

    void Passo()
    {
        ++passos;
        if (aoPassar) {
            aoPassar();
        }
        QDir envio(Local(Empresa.Enviar));
        for (const QString &nome : envio.entryList(QDir::Files, QDir::Name)) {
            const QString caminho = envio.filePath(nome);
            const QByteArray dados = LerBytes(caminho);
            recebidos << nome;
            conteudos << QString::fromUtf8(dados);
            QFile::remove(caminho);
            if (modo == Modo::Silencio) {
                continue;
            }
            Responder(nome, dados);
        }
    }

private:
    static QByteArray LerBytes(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString Retorno(const QString &nome) { return Local(Empresa.Retorno) + QLatin1Char('/') + nome; }
    static QString Enviadas(const QString &nome) { return Local(Empresa.Enviadas) + QLatin1Char('/') + nome; }
    static QString Recusadas(const QString &nome) { return Local(Empresa.Recusadas) + QLatin1Char('/') + nome; }

    void Responder(const QString &nome, const QByteArray &dados)
    {
        const QString chave = nome.left(44);
        if (nome.endsWith(QStringLiteral("-nfe.xml"))) {
            switch (modo) {
            case Modo::Autorizar: {
                // The authority authorises only a note that passes its rule checks.
                const QStringList falhas = RegrasNFeTeste::Conferir(dados);
                EXPECT_TRUE(falhas.isEmpty())
                    << nome.toStdString() << ": " << falhas.join(QLatin1Char('\n')).toStdString();
                std::optional<TNotaNFe> nota = TNotaNFe::Ler(dados);
                ASSERT_TRUE(nota);
                nota->Protocolo = NotaTeste::Protocolo(chave);
                // Archived under the month of the note's emission, as the outside program does.
                Gravar(Enviadas(nota->DataEmissao().date().toString(QStringLiteral("yyyyMM")) + QLatin1Char('/') +
                                chave + QStringLiteral("-procNFe.xml")),
                       nota->GravarProc());
                break;
            }
            case Modo::RecusarPelaCadeia:
                Gravar(Recusadas(nome), dados);
                Gravar(Retorno(chave + QStringLiteral("-num-lot.xml")),
                       "<?xml version=\"1.0\"?><DadosLoteNfe><NumeroLoteGerado>42</NumeroLoteGerado></DadosLoteNfe>");
                Gravar(Retorno(QStringLiteral("000000000000042-rec.xml")),
                       "<retEnviNFe><infRec><nRec>351000000012345</nRec></infRec></retEnviNFe>");
                Gravar(Retorno(QStringLiteral("351000000012345-pro-rec.xml")),
                       QStringLiteral("<retConsReciNFe><cStat>104</cStat><protNFe><infProt><cStat>%1</cStat>"
                                      "<xMotivo>%2</xMotivo></infProt></protNFe></retConsReciNFe>")
                           .arg(cStatRecusa, xMotivoRecusa)
                           .toUtf8());
                break;
            case Modo::RelatorioDeErro:
                Gravar(Recusadas(nome), dados);
                Gravar(Retorno(chave + QStringLiteral("-nfe.err")),
                       "Falha na valida&ccedil;&atilde;o: CFOP inv\xc3\xa1lido");
                break;
            case Modo::AutorizadoIlegivel:
                Gravar(Recusadas(nome), dados);
                Gravar(Enviadas(QStringLiteral("202401/") + chave + QStringLiteral("-procNFe.xml")), "<nfeProc><NFe>");
                break;
            case Modo::Silencio:
                break;
            }
        } else if (comRelatorio &&
                   (nome.endsWith(QStringLiteral("-ped-sit.xml")) || nome.endsWith(QStringLiteral("-ped-sta.xml")) ||
                    nome.endsWith(QStringLiteral("-ped-inu.xml")))) {
            // The status and the consultation leave only the report; a voiding the program
            // cannot process goes to the error folder as well.
            QString relatorio = nome.left(nome.size() - 4);
            relatorio.replace(QStringLiteral("-ped-"), QStringLiteral("-"));
            if (nome.endsWith(QStringLiteral("-ped-inu.xml"))) {
                Gravar(Recusadas(nome), dados);
            }
            Gravar(Retorno(relatorio + QStringLiteral(".err")), "Certificado vencido: renova&ccedil;&atilde;o");
        } else if (inutilizacaoAutorizada && nome.endsWith(QStringLiteral("-ped-inu.xml"))) {
            Gravar(
                Enviadas(QStringLiteral("202403/") + nome.left(nome.size() - 12) + QStringLiteral("-procInutNFe.xml")),
                "<procInutNFe/>");
        } else if (nome.endsWith(QStringLiteral("-ped-sit.xml"))) {
            const QByteArray x =
                QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                               "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat>"
                               "<xMotivo>Consulta %1</xMotivo><cUF>35</cUF><chNFe>%2</chNFe>"
                               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                               "<chNFe>%2</chNFe><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto>"
                               "<nProt>135240000012345</nProt><digVal>q83vEjRWeJq83vEjRWeJq83vEjQ=</digVal>"
                               "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                               "</retConsSitNFe>")
                    .arg(cStatConsulta, chave)
                    .toUtf8();
            Gravar(Retorno(chave + QStringLiteral("-sit.xml")), x);
        } else if (nome.endsWith(QStringLiteral("-env-canc.xml")) || nome.endsWith(QStringLiteral("-env-cce.xml"))) {
            const bool canc = nome.endsWith(QStringLiteral("-env-canc.xml"));
            const QString nn = canc ? QStringLiteral("01") : nome.mid(45, 2);
            if (eventoComErro) {
                Gravar(Recusadas(nome), dados);
                Gravar(
                    Retorno(nome.left(nome.size() - 4).replace(QStringLiteral("-env-"), QStringLiteral("-ret-env-")) +
                            QStringLiteral(".err")),
                    "Evento sem protocolo: rejei&ccedil;&atilde;o local");
            } else if (cStatEvento.isEmpty()) {
                TEventoNFe e = NotaTeste::Evento(canc ? TTipoEventoNFe::Cancelamento : TTipoEventoNFe::CCe, chave);
                e.nSeqEvento = nn.toInt();
                TRetEventoNFe ret;
                ret.cStat = QStringLiteral("135");
                ret.chNFe = chave;
                e.Retorno = ret;
                Gravar(Enviadas(mesEventos + QLatin1Char('/') + chave +
                                (canc ? QStringLiteral("_110111_01") : QLatin1Char('_') + nn) +
                                QStringLiteral("-procEventoNFe.xml")),
                       e.Gravar());
            } else {
                const QString resposta = canc ? chave + QStringLiteral("-ret-env-canc.xml")
                                              : chave + QLatin1Char('-') + nn + QStringLiteral("-ret-env-cce.xml");
                Gravar(Retorno(resposta), QStringLiteral("<retEnvEvento><retEvento><infEvento><cStat>%1</cStat>"
                                                         "<xMotivo>Rejei&#231;&#227;o: prazo</xMotivo></infEvento>"
                                                         "</retEvento></retEnvEvento>")
                                              .arg(cStatEvento)
                                              .toUtf8());
            }
        } else if (nome.endsWith(QStringLiteral("-ped-sta.xml"))) {
            Gravar(
                Retorno(nome.left(15) + QStringLiteral("-sta.xml")),
                "<retConsStatServ><tpAmb>2</tpAmb><cStat>107</cStat><xMotivo>Servi&ccedil;o em Opera&ccedil;&atilde;o"
                "</xMotivo></retConsStatServ>");
        } else if (nome.endsWith(QStringLiteral("-ped-inu.xml"))) {
            Gravar(Retorno(nome.left(nome.size() - 12) + QStringLiteral("-inu.xml")),
                   "<retInutNFe><infInut><cStat>241</cStat><xMotivo>Um n&uacute;mero da faixa j&aacute; foi utilizado"
                   "</xMotivo></infInut></retInutNFe>");
        }
    }
};

} // namespace UniNFeFalsoTeste

using namespace UniNFeFalsoTeste;
