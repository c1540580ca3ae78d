// A scripted authority for the tests of the system's own transmitter, on the local HTTPS stand-in:
// it checks each request as the real services would (the path and action of the service, the
// message against the official schemas, the signature and that it is the client's certificate),
// refuses a note that breaks one of the authority's rule checks (RegrasNFeTeste: totals against
// the items, IPI in an NFC-e, payments, codes, key), and answers from the test's
// script, keeping the notes it authorised (and, when asked, the events it registered, shown
// by the consultation of the note).
#pragma once

#include "NotaTeste.h"
#include "PkiTeste.h"
#include "RegrasNFeTeste.h"
#include "ServidorSefazTeste.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UXMLNFe.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <optional>
#include <zlib.h>

namespace SefazTeste {

using ServidorSefazTeste::Resposta;

// What the script says for one call of a service.
enum class Acao {
    Padrao,       // the service's success (100, 107, 135, 102, 138...)
    Lote103,      // batch received: polled later
    Processando,  // 105 to a poll
    Duplicidade,  // 204
    Denegada,     // 302
    Cancelada155, // 155 for a cancellation
    Rejeicao656,  // a plain rejection
    Desconhecida, // 217 to a consultation
    Documento137, // no document for a download
    Http500,
    Silencio,
    AutorizarEDerrubar, // authorise the note (or register the event), then drop the line before the answer
    OutraChave,         // answer a batch with the authorisation protocol of another key (the note is not held)
    SemProtocolo,       // authorise the note and answer with its protocol without nProt
};

inline QByteArray Campo(const QByteArray &xml, const QByteArray &tag)
{
    const qsizetype i = xml.indexOf("<" + tag + ">");
    if (i < 0) {
        return {};
    }
    const qsizetype ini = i + tag.size() + 2;
    return xml.mid(ini, xml.indexOf("</" + tag + ">", ini) - ini);
}

inline QByteArray Gzip(const QByteArray &dados)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(int(deflateBound(&z, uLong(dados.size())) + 32), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(int(z.total_out));
    deflateEnd(&z);
    return saida;
}

class Sefaz
{
public:
    struct Servico
    {
        const char *operacao;
        const char *caminho;
        const char *wsdl;
    };
    static const QList<Servico> &Servicos()
    {
        static const QList<Servico> s = {
            {"nfeAutorizacaoLote", "/ws/NFeAutorizacao", "NFeAutorizacao4"},
            {"nfeRetAutorizacaoLote", "/ws/NFeRetAutorizacao", "NFeRetAutorizacao4"},
            {"nfeConsultaNF", "/ws/NFeConsultaProtocolo", "NFeConsultaProtocolo4"},
            {"nfeStatusServicoNF", "/ws/NFeStatusServico", "NFeStatusServico4"},
            {"nfeInutilizacaoNF", "/ws/NFeInutilizacao", "NFeInutilizacao4"},
            {"nfeRecepcaoEvento", "/ws/RecepcaoEvento", "NFeRecepcaoEvento4"},
            {"nfeDistDFeInteresse", "/ws/NFeDistribuicaoDFe", "NFeDistribuicaoDFe"},
        };
        return s;
    }

    Sefaz() : servidor([this](const ServidorSefazTeste::Pedido &p) { return Atender(p); }) {}

    // The table of addresses that sends every service of every model and UF used here to this server.
    QByteArray TabelaEnderecos() const
    {
        QByteArray t;
        for (const char *uf : {"SP", "PR", "GO", "BA", "AN"}) {
            for (const char *modelo : {"55", "65"}) {
                for (const Servico &s : Servicos()) {
                    const QByteArray servico = QByteArray(s.caminho).mid(4);
                    t += QByteArray(modelo) + ';' + uf + ";*;" + servico + ';' +
                         servidor.Url(QString::fromLatin1(s.caminho)).toUtf8() + '\n';
                }
            }
            t += QByteArray("65;") + uf + ";*;QRCode;https://nfce.exemplo.invalid/qrcode\n";
            t += QByteArray("65;") + uf + ";*;urlChave;https://nfce.exemplo.invalid/consulta\n";
        }
        return t;
    }

    void Roteiro(const char *operacao, std::initializer_list<Acao> acoes)
    {
        QMutexLocker l(&m);
        for (Acao a : acoes) {
            roteiro[QByteArray(operacao)].push_back(a);
        }
    }
    QList<ServidorSefazTeste::Pedido> Pedidos(const char *operacao) const
    {
        QList<ServidorSefazTeste::Pedido> r;
        for (const auto &p : servidor.Pedidos()) {
            if (p.Acao.endsWith(QByteArray("/") + operacao)) {
                r << p;
            }
        }
        return r;
    }
    int Autorizacoes() const
    {
        QMutexLocker l(&m);
        return autorizacoes;
    }
    // A note authorised elsewhere (another transmitter), known to the consultation from now on.
    void Autorizada(const QByteArray &chave, const QByteArray &digVal = "digest")
    {
        QMutexLocker l(&m);
        autorizadas[chave] = digVal;
    }
    // A certificate of the test PKI in DER.
    static QByteArray Der(const char *pem)
    {
        const QByteArray t = PkiTeste::Ler(QString::fromLatin1(pem));
        return QByteArray::fromBase64(
            t.mid(t.indexOf("-----\n") + 6, t.indexOf("-----END") - t.indexOf("-----\n") - 6).replace("\n", ""));
    }

    QStringList Problemas() const
    {
        QMutexLocker l(&m);
        return problemas;
    }
    QByteArray UltimoDocumentoBaixado; // the note the download answers with

    ServidorSefazTeste::Servidor servidor;

private:
    Acao Proxima(const QByteArray &operacao)
    {
        std::deque<Acao> &d = roteiro[operacao];
        if (d.empty()) {
            return Acao::Padrao;
        }
        const Acao a = d.front();
        d.pop_front();
        return a;
    }

    void Conferir(const ServidorSefazTeste::Pedido &p, const Servico &s, const char *xsd, const char *assinado)
    {
        if (p.Caminho != QByteArray(s.caminho)) {
            problemas << QStringLiteral("caminho %1 para %2")
                             .arg(QString::fromUtf8(p.Caminho), QString::fromLatin1(s.operacao));
        }
        if (p.Acao != "http://www.portalfiscal.inf.br/nfe/wsdl/" + QByteArray(s.wsdl) + '/' + s.operacao) {
            problemas << QStringLiteral("ação %1").arg(QString::fromUtf8(p.Acao));
        }
        QStringList erros;
        if (xsd &&
            !TValidadorSchemaNFe::Validar(p.Mensagem, NotaTeste::PastaSchemas(), QString::fromLatin1(xsd), erros)) {
            problemas << QStringLiteral("%1: %2").arg(QString::fromLatin1(xsd), erros.join(QLatin1Char(' ')));
        }
        if (assinado) {
            const TVerificacaoAssinatura v = VerificarAssinaturaNFe(p.Mensagem, QString::fromLatin1(assinado));
            // The company's certificate, or the same company's renewed one.
            const QByteArray der = QByteArray::fromBase64(v.Certificado);
            if (!v.Valida || v.Certificados != 1 || (der != Der("a1.pem") && der != Der("a1-renovado.pem")) ||
                p.Mensagem.contains('\n')) {
                problemas << QStringLiteral("assinatura de %1: %2").arg(QString::fromLatin1(assinado), v.Erro);
            }
        }
    }

    // The authority's rule checks of the notes of a batch (RegrasNFeTeste): the first refusal
    // (cStat and reason), or empty; every broken rule is one of the problems the test sees.
    QPair<QByteArray, QByteArray> RecusaDasRegras(const QByteArray &enviNFe)
    {
        const QList<RegrasNFeTeste::Falha> falhas = RegrasNFeTeste::ConferirDocumento(enviNFe);
        for (const RegrasNFeTeste::Falha &f : falhas) {
            problemas << QStringLiteral("regra ") + f.Linha();
        }
        if (falhas.isEmpty()) {
            return {};
        }
        const QByteArray cStat =
            falhas.first().cStat == QLatin1String("-") ? QByteArray("999") : falhas.first().cStat.toLatin1();
        return {cStat, "Rejeicao: " + falhas.first().texto.toUtf8()};
    }

    static QByteArray Prot(const QByteArray &chave, const char *cStat, const char *xMotivo, const QByteArray &digVal,
                           bool comNProt = true)
    {
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><chNFe>" + chave +
               "</chNFe><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto>" +
               (comNProt ? QByteArray("<nProt>135240000000077</nProt>") : QByteArray()) + "<digVal>" + digVal +
               "</digVal><cStat>" + cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
    }
    static QByteArray Ret(const char *elemento, const char *versao, const QByteArray &corpo)
    {
        return QByteArray("<") + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + versao + "\">" +
               corpo + "</" + elemento + ">";
    }
    static QByteArray Base(const char *cStat, const char *xMotivo)
    {
        return QByteArray("<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>") + cStat + "</cStat><xMotivo>" +
               xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto>";
    }

    Resposta Atender(const ServidorSefazTeste::Pedido &p)
    {
        QMutexLocker l(&m);
        const Servico *s = nullptr;
        for (const Servico &x : Servicos()) {
            if (p.Acao.endsWith(QByteArray("/") + x.operacao)) {
                s = &x;
            }
        }
        if (!s) {
            problemas << QStringLiteral("ação desconhecida %1").arg(QString::fromUtf8(p.Acao));
            return Resposta::Http(500);
        }
        const QByteArray op = s->operacao;
        const Acao a = Proxima(op);
        if (a == Acao::Http500) {
            return Resposta::Http(500);
        }
        if (a == Acao::Silencio) {
            return Resposta::Silencio();
        }
        const QByteArray chave = Campo(p.Mensagem, "chNFe").isEmpty()
                                     ? QByteArray(p.Mensagem.mid(p.Mensagem.indexOf("Id=\"NFe") + 7, 44))
                                     : Campo(p.Mensagem, "chNFe");
        if (op == "nfeAutorizacaoLote") {
            Conferir(p, *s, "enviNFe_v4.00.xsd", "infNFe");
            sincronos << Campo(p.Mensagem, "indSinc");
            const QByteArray digVal = Campo(p.Mensagem, "DigestValue");
            const QPair<QByteArray, QByteArray> recusa = RecusaDasRegras(p.Mensagem);
            if (!recusa.first.isEmpty()) {
                return Resposta::Ok(Ret("retEnviNFe", "4.00",
                                        Base("104", "Lote processado") +
                                            Prot(chave, recusa.first.constData(), recusa.second.constData(), digVal)));
            }
            switch (a) {
            case Acao::Lote103: {
                // Each batch its own receipt, and its poll answers for that batch alone.
                const QByteArray nRec = QByteArray::number(351000000000077LL + pendentesLote.size() + lotesRespondidos);
                pendentesLote[nRec] = chave;
                digests[chave] = digVal;
                return Resposta::Ok(Ret("retEnviNFe", "4.00",
                                        Base("103", "Lote recebido com sucesso") + "<infRec><nRec>" + nRec +
                                            "</nRec><tMed>2</tMed></infRec>"));
            }
            case Acao::Duplicidade:
                return Resposta::Ok(
                    Ret("retEnviNFe", "4.00",
                        Base("104", "Lote processado") + Prot(chave, "204", "Rejeicao: Duplicidade de NF-e", digVal)));
            case Acao::Denegada:
                return Resposta::Ok(
                    Ret("retEnviNFe", "4.00",
                        Base("104", "Lote processado") +
                            Prot(chave, "302", "Uso Denegado: Irregularidade fiscal do destinatario", digVal)));
            case Acao::AutorizarEDerrubar:
                ++autorizacoes;
                autorizadas[chave] = digVal;
                return Resposta::Derrubada();
            case Acao::OutraChave:
                return Resposta::Ok(
                    Ret("retEnviNFe", "4.00",
                        Base("104", "Lote processado") + Prot(chave.left(25) + "999999999" + chave.mid(34), "100",
                                                              "Autorizado o uso da NF-e", digVal)));
            case Acao::SemProtocolo:
                ++autorizacoes;
                autorizadas[chave] = digVal;
                return Resposta::Ok(Ret("retEnviNFe", "4.00",
                                        Base("104", "Lote processado") +
                                            Prot(chave, "100", "Autorizado o uso da NF-e", digVal, false)));
            default:
                ++autorizacoes;
                autorizadas[chave] = digVal;
                return Resposta::Ok(
                    Ret("retEnviNFe", "4.00",
                        Base("104", "Lote processado") + Prot(chave, "100", "Autorizado o uso da NF-e", digVal)));
            }
        }
        if (op == "nfeRetAutorizacaoLote") {
            Conferir(p, *s, "consReciNFe_v4.00.xsd", nullptr);
            const QByteArray nRec = Campo(p.Mensagem, "nRec");
            const QByteArray recibo = nRec.isEmpty() ? QByteArray("351000000000077") : nRec;
            if (a == Acao::Processando || !pendentesLote.contains(nRec)) {
                return Resposta::Ok(
                    Ret("retConsReciNFe", "4.00",
                        "<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><nRec>" + recibo +
                            "</nRec><cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>35</cUF>"
                            "<dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto>"));
            }
            const QByteArray k = pendentesLote.take(nRec);
            ++lotesRespondidos;
            ++autorizacoes;
            autorizadas[k] = digests.value(k);
            return Resposta::Ok(Ret("retConsReciNFe", "4.00",
                                    "<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><nRec>" + recibo +
                                        "</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                                        "<dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto>" +
                                        Prot(k, "100", "Autorizado o uso da NF-e", digests.value(k))));
        }
        if (op == "nfeConsultaNF") {
            Conferir(p, *s, "consSitNFe_v4.00.xsd", nullptr);
            if (a == Acao::Rejeicao656) {
                return Resposta::Ok(Ret("retConsSitNFe", "4.00", Base("656", "Rejeicao: Consumo Indevido")));
            }
            if (a != Acao::Desconhecida && autorizadas.contains(chave)) {
                const QMap<QByteArray, QByteArray> evs = registrados.value(chave);
                const bool cancelada = std::any_of(evs.keyBegin(), evs.keyEnd(),
                                                   [](const QByteArray &k) { return k.startsWith("110111|"); });
                QByteArray procs;
                for (const QByteArray &e : evs) {
                    procs += e;
                }
                return Resposta::Ok(Ret("retConsSitNFe", "4.00",
                                        (cancelada ? Base("101", "Cancelamento de NF-e homologado")
                                                   : Base("100", "Autorizado o uso da NF-e")) +
                                            "<chNFe>" + chave + "</chNFe>" +
                                            Prot(chave, "100", "Autorizado o uso da NF-e", autorizadas.value(chave)) +
                                            procs));
            }
            return Resposta::Ok(Ret("retConsSitNFe", "4.00",
                                    Base("217", "Rejeicao: NF-e nao consta na base de dados da SEFAZ") + "<chNFe>" +
                                        chave + "</chNFe>"));
        }
        if (op == "nfeStatusServicoNF") {
            Conferir(p, *s, "consStatServ_v4.00.xsd", nullptr);
            return Resposta::Ok(Ret("retConsStatServ", "4.00",
                                    a == Acao::Rejeicao656 ? Base("108", "Servico Paralisado Momentaneamente")
                                                           : Base("107", "Servico em Operacao")));
        }
        if (op == "nfeInutilizacaoNF") {
            Conferir(p, *s, "inutNFe_v4.00.xsd", "infInut");
            return Resposta::Ok(
                Ret("retInutNFe", "4.00",
                    "<infInut><tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic>" +
                        QByteArray(a == Acao::Rejeicao656 ? "<cStat>241</cStat><xMotivo>Rejeicao: Um "
                                                            "numero da faixa ja foi utilizado</xMotivo>"
                                                          : "<cStat>102</cStat><xMotivo>Inutilizacao de "
                                                            "numero homologado</xMotivo>") +
                        "<cUF>35</cUF></infInut>"));
        }
        if (op == "nfeRecepcaoEvento") {
            const QByteArray tipo = Campo(p.Mensagem, "tpEvento");
            const QByteArray seq = Campo(p.Mensagem, "nSeqEvento");
            const char *xsd = tipo == "110111"   ? "envEventoCancNFe_v1.00.xsd"
                              : tipo == "110110" ? "envCCe_v1.00.xsd"
                                                 : "envConfRecebto_v1.00.xsd";
            QStringList erros;
            const bool schemaOk =
                TValidadorSchemaNFe::Validar(p.Mensagem, NotaTeste::PastaSchemas(), QString::fromLatin1(xsd), erros);
            // A schema's refusal is the authority's answer (215), not a fault of the test.
            Conferir(p, *s, nullptr, "infEvento");
            const bool duplicado = RegistrarEventos && schemaOk && registrados[chave].contains(tipo + '|' + seq);
            const char *cStat = !schemaOk                 ? "215"
                                : duplicado               ? "573"
                                : a == Acao::Cancelada155 ? "155"
                                : a == Acao::Rejeicao656  ? "573"
                                                          : "135";
            const QByteArray ev =
                QByteArray("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE"
                           "</verAplic><cOrgao>35</cOrgao><cStat>") +
                cStat + "</cStat><xMotivo>" +
                (!schemaOk   ? "Rejeicao: Falha no esquema XML"
                 : duplicado ? "Rejeicao: Duplicidade de evento"
                             : "Evento registrado e vinculado a NF-e") +
                "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" + tipo +
                "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>" + Campo(p.Mensagem, "nSeqEvento") +
                "</nSeqEvento><dhRegEvento>2024-01-16T09:00:05-03:00</dhRegEvento><nProt>"
                "135240000000088</nProt></infEvento></retEvento>";
            if (RegistrarEventos && QByteArray(cStat) == "135") {
                // Kept as the consultation of the note shows it: the event received and its answer.
                const qsizetype i = p.Mensagem.indexOf("<evento");
                const qsizetype f = p.Mensagem.indexOf("</evento>", i);
                registrados[chave][tipo + '|' + seq] =
                    "<procEventoNFe versao=\"1.00\">" + p.Mensagem.mid(i, f + 9 - i) + ev + "</procEventoNFe>";
            }
            if (a == Acao::AutorizarEDerrubar) {
                return Resposta::Derrubada();
            }
            return Resposta::Ok(
                Ret("retEnvEvento", "1.00",
                    "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cOrgao>35</cOrgao>"
                    "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>" +
                        ev));
        }
        // Distribution.
        Conferir(p, *s, "distDFeInt_v1.01.xsd", nullptr);
        if (a == Acao::Documento137) {
            return Resposta::Ok(Ret("retDistDFeInt", "1.01",
                                    "<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>137</cStat><xMotivo>Nenhum "
                                    "documento localizado</xMotivo><dhResp>2024-01-16T09:00:05-03:00</dhResp><ultNSU>"
                                    "000000000000000</ultNSU><maxNSU>000000000000000</maxNSU>"));
        }
        return Resposta::Ok(
            Ret("retDistDFeInt", "1.01",
                "<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>138</cStat><xMotivo>Documento "
                "localizado</xMotivo><dhResp>2024-01-16T09:00:05-03:00</dhResp><ultNSU>000000000000001"
                "</ultNSU><maxNSU>000000000000001</maxNSU><loteDistDFeInt><docZip NSU=\"000000000000001\" "
                "schema=\"procNFe_v4.00.xsd\">" +
                    Gzip(UltimoDocumentoBaixado).toBase64() + "</docZip></loteDistDFeInt>"));
    }

    mutable QMutex m;
    QMap<QByteArray, std::deque<Acao>> roteiro;
    QHash<QByteArray, QByteArray> autorizadas; // key -> digest
    QHash<QByteArray, QByteArray> digests;
    QMap<QByteArray, QByteArray> pendentesLote; // receipt -> key
    int lotesRespondidos = 0;
    QHash<QByteArray, QMap<QByteArray, QByteArray>> registrados; // key -> "type|seq" -> procEventoNFe
    int autorizacoes = 0;
    QStringList problemas;

public:
    QList<QByteArray> sincronos; // indSinc of each batch, in order
    // Events kept per key: a repeat of a type and sequence is refused as a duplicate (573) and
    // the consultation of the note shows them (101 once cancelled). Set before the first call.
    bool RegistrarEventos = false;
};

} // namespace SefazTeste
