// A scripted national MDF-e authority on the local HTTPS stand-in: it checks each request as the
// real services would (path and action, the state header, the message against the official
// schemas, the signature and that it is the client's certificate) and answers from the test's
// script, keeping the manifests it authorised with their digests.
#pragma once

#include "ManifestoTeste.h"
#include "PkiTeste.h"
#include "ServidorSefazTeste.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UXMLNFe.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <deque>

namespace SefazMDFeTeste {

using ServidorSefazTeste::Resposta;

enum class Acao {
    Padrao,        // the service's success (100 by the receipt, 107, 135)
    Processando,   // 105 to a receipt poll
    Duplicidade,   // the batch's manifest refused as a duplicate (204)
    Recusa,        // a plain refusal of the manifest or event
    Desconhecida,  // 217 to a consultation
    Cancelada155,  // 155 to a cancel
    DigestErrado,  // an authorisation whose digVal is not the one sent
    Http500,
    Silencio,
    AutorizarEDerrubar // authorise, then drop the line before the answer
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

class Sefaz
{
public:
    struct Servico
    {
        const char *operacao;
        const char *wsdl;
    };
    static const QList<Servico> &Servicos()
    {
        static const QList<Servico> s = {
            {"mdfeRecepcaoLote", "MDFeRecepcao"},   {"mdfeRetRecepcao", "MDFeRetRecepcao"},
            {"mdfeConsultaMDF", "MDFeConsulta"},    {"mdfeStatusServicoMDF", "MDFeStatusServico"},
            {"mdfeRecepcaoEvento", "MDFeRecepcaoEvento"},
        };
        return s;
    }

    Sefaz() : servidor([this](const ServidorSefazTeste::Pedido &p) { return Atender(p); }) {}

    // Every MDF-e service of every state goes to this server.
    QByteArray TabelaEnderecos() const
    {
        QByteArray t;
        for (const Servico &s : Servicos()) {
            t += QByteArray("58;SVRS;*;") + s.wsdl + ';' +
                 servidor.Url(QStringLiteral("/ws/%1/%1.asmx").arg(QString::fromLatin1(s.wsdl))).toUtf8() + '\n';
        }
        t += "58;SP;*;*;=SVRS\n";
        return t;
    }

    void Roteiro(const char *operacao, std::initializer_list<Acao> acoes)
    {
        QMutexLocker l(&m);
        for (Acao a : acoes) {
            roteiro[QByteArray(operacao)].push_back(a);
        }
    }
    // The messages (mdfeDadosMsg) of an operation, in order.
    QList<QByteArray> Mensagens(const char *operacao) const
    {
        QList<QByteArray> r;
        for (const auto &p : servidor.Pedidos()) {
            if (p.Acao.endsWith(QByteArray("/") + operacao)) {
                r << Dados(p);
            }
        }
        return r;
    }
    int Autorizacoes() const
    {
        QMutexLocker l(&m);
        return autorizacoes;
    }
    QStringList Problemas() const
    {
        QMutexLocker l(&m);
        return problemas;
    }

    ServidorSefazTeste::Servidor servidor;

private:
    static QByteArray Dados(const ServidorSefazTeste::Pedido &p)
    {
        return ServidorSefazTeste::EntreTags(p.Envelope, "<mdfeDadosMsg", "</mdfeDadosMsg>");
    }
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

    void Conferir(const ServidorSefazTeste::Pedido &p, const Servico &s, const QByteArray &msg, const char *xsd,
                  const char *assinado)
    {
        if (p.Caminho != QByteArray("/ws/") + s.wsdl + '/' + s.wsdl + ".asmx") {
            problemas << QStringLiteral("caminho %1").arg(QString::fromUtf8(p.Caminho));
        }
        if (p.Acao != "http://www.portalfiscal.inf.br/mdfe/wsdl/" + QByteArray(s.wsdl) + '/' + s.operacao) {
            problemas << QStringLiteral("ação %1").arg(QString::fromUtf8(p.Acao));
        }
        if (!p.Envelope.contains("<mdfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/" +
                                 QByteArray(s.wsdl) + "\"><cUF>35</cUF><versaoDados>3.00</versaoDados>")) {
            problemas << QStringLiteral("cabeçalho de %1").arg(QString::fromLatin1(s.operacao));
        }
        QStringList erros;
        if (!TValidadorSchemaNFe::Validar(msg, ManifestoTeste::PastaSchemas(), QString::fromLatin1(xsd), erros)) {
            problemas << QStringLiteral("%1: %2").arg(QString::fromLatin1(xsd), erros.join(QLatin1Char(' ')));
        }
        if (assinado) {
            const TVerificacaoAssinatura v = VerificarAssinaturaNFe(msg, QString::fromLatin1(assinado));
            const QByteArray a1 = PkiTeste::Ler(QStringLiteral("a1.pem"));
            const QByteArray der = QByteArray::fromBase64(
                a1.mid(a1.indexOf("-----\n") + 6, a1.indexOf("-----END") - a1.indexOf("-----\n") - 6)
                    .replace("\n", ""));
            if (!v.Valida || v.Certificados != 1 || QByteArray::fromBase64(v.Certificado) != der ||
                msg.contains('\n')) {
                problemas << QStringLiteral("assinatura de %1: %2").arg(QString::fromLatin1(assinado), v.Erro);
            }
        }
    }

    static QByteArray Ret(const char *elemento, const QByteArray &corpo)
    {
        return QByteArray("<") + elemento + " xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">" + corpo +
               "</" + elemento + ">";
    }
    static QByteArray Base(const char *cStat, const char *xMotivo)
    {
        return QByteArray("<tpAmb>2</tpAmb><verAplic>SVRS-TESTE</verAplic><cStat>") + cStat + "</cStat><xMotivo>" +
               xMotivo + "</xMotivo><cUF>35</cUF>";
    }
    static QByteArray Prot(const QByteArray &chave, const char *cStat, const char *xMotivo, const QByteArray &digVal)
    {
        return "<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS-TESTE</verAplic><chMDFe>" + chave +
               "</chMDFe><dhRecbto>2026-03-10T14:05:00-03:00</dhRecbto><nProt>935260000000077</nProt><digVal>" +
               digVal + "</digVal><cStat>" + cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protMDFe>";
    }
    static Resposta Envelope(const QByteArray &operacao, const char *wsdl, const QByteArray &ret)
    {
        const QByteArray corpo =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
            operacao + "Result xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/" + wsdl + "\">" + ret + "</" +
            operacao + "Result></soap:Body></soap:Envelope>";
        return {Resposta::Tipo::Normal, 200, corpo, true};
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
        const QByteArray msg = Dados(p);
        const Acao a = Proxima(op);
        if (a == Acao::Http500) {
            return Resposta::Http(500);
        }
        if (a == Acao::Silencio) {
            return Resposta::Silencio();
        }
        const QByteArray chave = Campo(msg, "chMDFe").isEmpty()
                                     ? QByteArray(msg.mid(msg.indexOf("Id=\"MDFe") + 8, 44))
                                     : Campo(msg, "chMDFe");
        if (op == "mdfeRecepcaoLote") {
            Conferir(p, *s, msg, "enviMDFe_v3.00.xsd", "infMDFe");
            const QByteArray digVal = Campo(msg, "DigestValue");
            switch (a) {
            case Acao::Duplicidade:
                lote = Prot(chave, "204", "Rejeicao: Duplicidade de MDF-e", digVal);
                break;
            case Acao::Recusa:
                lote = Prot(chave, "611", "Rejeicao: Existe MDF-e nao encerrado para esta placa", digVal);
                break;
            case Acao::DigestErrado:
                ++autorizacoes;
                autorizadas[chave] = digVal;
                lote = Prot(chave, "100", "Autorizado o uso do MDF-e", "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
                break;
            default:
                ++autorizacoes;
                autorizadas[chave] = digVal;
                lote = Prot(chave, "100", "Autorizado o uso do MDF-e", digVal);
                break;
            }
            if (a == Acao::AutorizarEDerrubar) {
                lote.clear();
                return Resposta::Derrubada();
            }
            return Envelope(op, s->wsdl,
                            Ret("retEnviMDFe", Base("103", "Arquivo recebido com sucesso") +
                                                   "<infRec><nRec>351000000000077</nRec><dhRecbto>2026-03-10T14:04:"
                                                   "00-03:00</dhRecbto><tMed>1</tMed></infRec>"));
        }
        if (op == "mdfeRetRecepcao") {
            Conferir(p, *s, msg, "consReciMDFe_v3.00.xsd", nullptr);
            if (a == Acao::Processando || lote.isEmpty()) {
                return Envelope(op, s->wsdl,
                                Ret("retConsReciMDFe", "<tpAmb>2</tpAmb><verAplic>SVRS-TESTE</verAplic><nRec>"
                                                       "351000000000077</nRec><cStat>105</cStat><xMotivo>Lote em "
                                                       "processamento</xMotivo><cUF>35</cUF>"));
            }
            const QByteArray prot = lote;
            lote.clear();
            return Envelope(op, s->wsdl,
                            Ret("retConsReciMDFe", "<tpAmb>2</tpAmb><verAplic>SVRS-TESTE</verAplic><nRec>"
                                                   "351000000000077</nRec><cStat>104</cStat><xMotivo>Lote processado"
                                                   "</xMotivo><cUF>35</cUF>" +
                                                       prot));
        }
        if (op == "mdfeConsultaMDF") {
            Conferir(p, *s, msg, "consSitMDFe_v3.00.xsd", nullptr);
            if (a != Acao::Desconhecida && autorizadas.contains(chave)) {
                const QByteArray digVal = a == Acao::DigestErrado ? "AAAAAAAAAAAAAAAAAAAAAAAAAAA=" : autorizadas[chave];
                return Envelope(op, s->wsdl,
                                Ret("retConsSitMDFe", Base("100", "Autorizado o uso do MDF-e") +
                                                          Prot(chave, "100", "Autorizado o uso do MDF-e", digVal)));
            }
            return Envelope(op, s->wsdl,
                            Ret("retConsSitMDFe", Base("217", "Rejeicao: MDF-e nao consta na base de dados da SEFAZ")));
        }
        if (op == "mdfeStatusServicoMDF") {
            Conferir(p, *s, msg, "consStatServMDFe_v3.00.xsd", nullptr);
            return Envelope(op, s->wsdl,
                            Ret("retConsStatServMDFe", a == Acao::Recusa
                                                           ? Base("108", "Servico Paralisado Momentaneamente")
                                                           : Base("107", "Servico em Operacao")));
        }
        // Events.
        Conferir(p, *s, msg, "eventoMDFe_v3.00.xsd", "infEvento");
        eventos << msg;
        const char *cStat = a == Acao::Cancelada155 ? "155" : a == Acao::Recusa ? "218" : "135";
        const char *xMotivo = a == Acao::Recusa ? "Rejeicao: MDF-e ja esta cancelado"
                                                : "Evento registrado e vinculado ao MDF-e";
        return Envelope(op, s->wsdl,
                        Ret("retEventoMDFe",
                            QByteArray("<infEvento><tpAmb>2</tpAmb><verAplic>SVRS-TESTE</verAplic><cOrgao>35</cOrgao>"
                                       "<cStat>") +
                                cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chMDFe>" + chave +
                                "</chMDFe><tpEvento>" + Campo(msg, "tpEvento") +
                                "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-03-"
                                "11T09:00:05-03:00</dhRegEvento><nProt>935260000000088</nProt></infEvento>"));
    }

    mutable QMutex m;
    QMap<QByteArray, std::deque<Acao>> roteiro;
    QHash<QByteArray, QByteArray> autorizadas; // key -> digest
    QByteArray lote;                           // the protocol the receipt will give
    int autorizacoes = 0;
    QStringList problemas;

public:
    QList<QByteArray> eventos;
};

} // namespace SefazMDFeTeste
