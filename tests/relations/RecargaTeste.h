// The top-up network as the relations tests play it: an HTTPS server on 127.0.0.1 with a test
// authority, answering "cellcard" documents by "codigo_transacao" from a script, and the
// settings that point the client at it.
#pragma once

#include "ServidorHttpsTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UProtecao.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace RecargaTeste {

// Answers by transaction code: a queue of answers per code (the last one repeats); no queue for
// a code gives a 404. A std::nullopt entry stalls the connection.
class Rede
{
public:
    explicit Rede(bool confiavel = true)
        : servidor(std::make_unique<ServidorHttpsTeste::Servidor>(
              [this](const ServidorHttpsTeste::Pedido &p) { return atender(p); }, confiavel))
    {
    }

    void Responder(int codigo, std::optional<QByteArray> corpo)
    {
        QMutexLocker l(&m_mutex);
        m_respostas[codigo].push_back(std::move(corpo));
    }

    // The bodies received, in order.
    QList<QByteArray> Corpos() const
    {
        QList<QByteArray> r;
        for (const ServidorHttpsTeste::Pedido &p : servidor->Pedidos()) {
            r << p.Corpo;
        }
        return r;
    }
    // The received bodies of one code.
    QList<QByteArray> CorposDe(int codigo) const
    {
        QList<QByteArray> r;
        for (const QByteArray &c : Corpos()) {
            if (Codigo(c) == codigo) {
                r << c;
            }
        }
        return r;
    }
    static int Codigo(const QByteArray &corpo)
    {
        const QByteArray primeiro = corpo.split('&').value(0);
        return primeiro.startsWith("codigo_transacao=") ? primeiro.mid(17).toInt() : -1;
    }

    // Points the connection's settings at this server.
    void Configurar(TConexao &c, int segundos = 5) const
    {
        SetCfgText(c, Cfg::Regarga_Servidor, QStringLiteral("127.0.0.1:%1").arg(servidor->Porta));
        SetCfgText(c, Cfg::Regarga_ArquivoCA, servidor->ArquivoCA);
        SetCfgInt(c, Cfg::Regarga_TempoLimite, segundos);
    }

    std::unique_ptr<ServidorHttpsTeste::Servidor> servidor;

private:
    std::optional<ServidorHttpsTeste::Resposta> atender(const ServidorHttpsTeste::Pedido &p)
    {
        QMutexLocker l(&m_mutex);
        const int codigo = Codigo(p.Corpo);
        auto it = m_respostas.find(codigo);
        if (it == m_respostas.end() || it->second.empty()) {
            return ServidorHttpsTeste::Resposta{404, QByteArray()};
        }
        std::optional<QByteArray> r = it->second.front();
        if (it->second.size() > 1) {
            it->second.pop_front();
        }
        if (!r) {
            return std::nullopt;
        }
        return ServidorHttpsTeste::Resposta{200, *r};
    }

    QMutex m_mutex;
    std::map<int, std::deque<std::optional<QByteArray>>> m_respostas;
};

inline QByteArray Cellcard(int codigo, const QByteArray &corpo)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cellcard><codigoTransacao>" + QByteArray::number(codigo) +
           "</codigoTransacao>" + corpo + "</cellcard>";
}

inline QByteArray Erro(int codigo, const QByteArray &mensagem)
{
    return Cellcard(0, "<erro><codigo>" + QByteArray::number(codigo) + "</codigo><mensagem>" + mensagem +
                           "</mensagem></erro>");
}

inline QByteArray Status(int compra, qint64 codOnline, int status)
{
    return Cellcard(6, "<cod_online>" + QByteArray::number(codOnline) + "</cod_online><codigo>" +
                           QByteArray::number(compra) + "</codigo><status>" + QByteArray::number(status) + "</status>");
}

inline QByteArray Confirmacao(int compra, qint64 codOnline, int codRetorno)
{
    return Cellcard(7, "<codigo>" + QByteArray::number(compra) + "</codigo><cod_online>" +
                           QByteArray::number(codOnline) + "</cod_online><cod_retorno>" +
                           QByteArray::number(codRetorno) + "</cod_retorno>");
}

// The answer to an online top-up (code 5) or a PIN (code 3).
inline QByteArray Venda(int codigoTransacao, int compra, qint64 codOnline)
{
    QByteArray proprios = codigoTransacao == 3 ? QByteArray("<pin>1234-5678-9012</pin><lote>L7</lote><serie>S9</serie>")
                                               : QByteArray("<ddd>11</ddd><fone>987654321</fone><nsu>4455</nsu>");
    return Cellcard(codigoTransacao, "<reenvio>0</reenvio><codigo>" + QByteArray::number(compra) +
                                         "</codigo><cod_online>" + QByteArray::number(codOnline) +
                                         "</cod_online><produto>77</produto><preco>19.5</preco><face>20</face>"
                                         "<vencimento>20240201</vencimento><pago>1</pago>" +
                                         proprios +
                                         "<mensagem>Recarga efetuada. Guarde este comprovante.</mensagem>"
                                         "<dataRV>2024-01-15 10:30:00</dataRV><possuiBoleto>0</possuiBoleto>");
}

// Two operators: CLARO with a plan sold both ways at a fixed price (C20) and a variable online
// plan (CV), and TIM Nordeste without plans.
inline QByteArray Produtos()
{
    return Cellcard(
        1,
        "<operadoras><qtdOperadoras>2</qtdOperadoras>"
        "<operadora><codigoOperadora>10</codigoOperadora><nomeOperadora>CLARO</nomeOperadora>"
        "<ultimaAtualizacaoOperadora>20240110</ultimaAtualizacaoOperadora>"
        "<estadosAtuantes><qtdEstadosOperadora>2</qtdEstadosOperadora><uf>SP</uf><uf>RJ</uf></estadosAtuantes>"
        "<produtos><qtdProdutos>2</qtdProdutos>"
        "<produto><codigoProduto>C20</codigoProduto><nomeProduto>Claro 20</nomeProduto>"
        "<precocompraProduto>19,50</precocompraProduto><precovendaProduto>20.00</precovendaProduto>"
        "<valorMinimoProduto>20</valorMinimoProduto><valorMaximoProduto>20</valorMaximoProduto>"
        "<valorIncrementoProduto>0</valorIncrementoProduto><validadeProduto>30</validadeProduto>"
        "<modeloRecarga>AMBOS</modeloRecarga><ultima_atualizacaoProduto>2024-01-10 08:00:00</ultima_atualizacaoProduto>"
        "<precoVariavelProduto>0</precoVariavelProduto>"
        "<estadosProdutoPin><qtdEstadosProduto>3</qtdEstadosProduto><uf>SP</uf><uf></uf><uf>MG</uf></estadosProdutoPin>"
        "<dddsProdutoOnline><qtdDddsProduto>1</qtdDddsProduto><ddd>11</ddd></dddsProdutoOnline></produto>"
        "<produto><codigoProduto>CV</codigoProduto><nomeProduto>Claro livre</nomeProduto>"
        "<precocompraProduto>0</precocompraProduto><precovendaProduto>10</precovendaProduto>"
        "<valorMinimoProduto>10</valorMinimoProduto><valorMaximoProduto>12.5</valorMaximoProduto>"
        "<valorIncrementoProduto>0,5</valorIncrementoProduto><validadeProduto>15</validadeProduto>"
        "<modeloRecarga>ONLINE</modeloRecarga><ultima_atualizacaoProduto>20240110</ultima_atualizacaoProduto>"
        "<precoVariavelProduto>1</precoVariavelProduto>"
        "<estadosProdutoPin><qtdEstadosProduto>1</qtdEstadosProduto><uf>XX</uf></estadosProdutoPin>"
        "<dddsProdutoOnline><qtdDddsProduto>2</qtdDddsProduto><ddd>11</ddd><ddd>21</ddd></dddsProdutoOnline></produto>"
        "</produtos></operadora>"
        "<operadora><codigoOperadora>20</codigoOperadora><nomeOperadora>TIM Nordeste</nomeOperadora>"
        "<ultimaAtualizacaoOperadora>20240110</ultimaAtualizacaoOperadora>"
        "<produtos><qtdProdutos>0</qtdProdutos></produtos></operadora>"
        "</operadoras>");
}

inline void ChaveDeTeste()
{
    SetProtectionKey(QByteArray(32, '\x5a'));
}

} // namespace RecargaTeste
