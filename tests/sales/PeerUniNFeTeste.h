// The outside NF-e transmitter of the folder exchange as the sales tests play it: each step takes
// the files out of the company's send folder and answers from its mode (authorised, refused
// through the answer chain, or silent), so it runs inside the emitter's pause.
#pragma once

#include "../fiscal/NotaTeste.h"
#include "../fiscal/RegrasNFeTeste.h"
#include "fiscal/UTrocaArquivosNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

inline void PeerUniNFeTeste_Gravar(const QString &arquivo, const QByteArray &dados)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// The outside program: authorises, refuses through its answer chain, or stays silent.
class PeerUniNFeTeste
{
public:
    enum class TModo { Autorizar, Recusar, Silencio };
    TModo modo = TModo::Autorizar;
    QStringList recebidos;

    static QString Local(const QString &valor) { return TrocaArquivosNFe::PastaLocal(valor); }
    // A company of São Paulo whose exchange folders are made under `pasta`.
    static void PrepararEmpresa(const QString &pasta)
    {
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.CRT = 1;
        Empresa.Ambiente = 2;
        Empresa.IdToken = QStringLiteral("000001");
        PrepararPastas(Empresa, pasta);
    }
    // The company's five exchange folders made under `pasta`, stored with a Windows host's
    // trailing backslash.
    static void PrepararPastas(TEmpresa &empresa, const QString &pasta)
    {
        for (auto [campo, nome] : {std::pair{&empresa.Enviar, "Envio"},
                                   {&empresa.Enviadas, "Enviadas"},
                                   {&empresa.Recusadas, "Erro"},
                                   {&empresa.Retorno, "Retorno"},
                                   {&empresa.Aguardando, "Aguardando"}}) {
            *campo = pasta + QLatin1Char('/') + QLatin1String(nome) + QLatin1Char('\\');
            QDir().mkpath(Local(*campo));
        }
    }

    void Passo()
    {
        QDir envio(Local(Empresa.Enviar));
        for (const QString &nome : envio.entryList(QDir::Files, QDir::Name)) {
            QFile f(envio.filePath(nome));
            const QByteArray dados = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            f.close();
            QFile::remove(envio.filePath(nome));
            recebidos << nome.mid(44);
            if (modo != TModo::Silencio) {
                Responder(nome, dados);
            }
        }
    }

private:
    static QString Em(const QString &pasta, const QString &nome) { return Local(pasta) + QLatin1Char('/') + nome; }
    void Responder(const QString &nome, const QByteArray &dados)
    {
        const QString chave = nome.left(44);
        if (nome.endsWith(QStringLiteral("-nfe.xml"))) {
            std::optional<TNotaNFe> nota = TNotaNFe::Ler(dados);
            ASSERT_TRUE(nota);
            if (modo == TModo::Autorizar) {
                // The authority authorises only a note that passes its rule checks.
                const QStringList falhas = RegrasNFeTeste::Conferir(dados);
                EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
                nota->Protocolo = NotaTeste::Protocolo(chave);
                const QString mes = nota->InfNFe().Valor(QStringLiteral("ide/dhEmi")).left(7).remove(QLatin1Char('-'));
                PeerUniNFeTeste_Gravar(
                    Em(Empresa.Enviadas, mes + QLatin1Char('/') + chave + QStringLiteral("-procNFe.xml")),
                    nota->GravarProc());
                return;
            }
            PeerUniNFeTeste_Gravar(Em(Empresa.Recusadas, nome), dados);
            PeerUniNFeTeste_Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-num-lot.xml")),
                                   "<?xml version=\"1.0\"?><DadosLoteNfe><NumeroLoteGerado>42</NumeroLoteGerado>"
                                   "</DadosLoteNfe>");
            PeerUniNFeTeste_Gravar(Em(Empresa.Retorno, QStringLiteral("000000000000042-rec.xml")),
                                   "<retEnviNFe><infRec><nRec>351000000012345</nRec></infRec></retEnviNFe>");
            PeerUniNFeTeste_Gravar(Em(Empresa.Retorno, QStringLiteral("351000000012345-pro-rec.xml")),
                                   "<retConsReciNFe><cStat>104</cStat><protNFe><infProt><cStat>225</cStat>"
                                   "<xMotivo>Rejeicao: Falha no Schema XML</xMotivo></infProt></protNFe>"
                                   "</retConsReciNFe>");
        } else if (nome.endsWith(QStringLiteral("-ped-sit.xml"))) {
            PeerUniNFeTeste_Gravar(
                Em(Empresa.Retorno, chave + QStringLiteral("-sit.xml")),
                QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                               "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat>"
                               "<xMotivo>Autorizado</xMotivo><cUF>35</cUF><chNFe>%1</chNFe>"
                               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                               "<chNFe>%1</chNFe><dhRecbto>2026-03-10T10:30:05-03:00</dhRecbto>"
                               "<nProt>135240000012345</nProt><digVal>q83vEjRWeJq83vEjRWeJq83vEjQ=</digVal>"
                               "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                               "</retConsSitNFe>")
                    .arg(chave)
                    .toUtf8());
        }
    }
};
