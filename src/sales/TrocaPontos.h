// The loyalty points exchange: products a customer takes for points, each worth its sale price
// times the shop's factor, written as an NF-e exit still being assembled (the loyalty nature of
// operation and CFOP, the taxes of each item) with the debit of the points, inside the caller's
// transaction once the customer's row is locked and the balance read again. Also the SQL of the
// customer and product choosers and of the points report.
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QList>
#include <QString>
#include <QStringList>

class TConexao;
class TDM1;

// One product of the exchange list.
struct TItemTrocaPontos
{
    qint64 IdProduto = 0;
    QString Nome; // its first 50 characters
    qint32 PontosUn = 0;
    qint32 Quantidade = 1;
    Currency vUn; // the product's sale price
    QString cstICMS;
    int Origem = 0; // the product's origin of the goods, 0 to 8
    Currency pRedICMS;
    Currency pICMS;
    Currency pAgrICMSST;
    Currency pRedICMSST;
    Currency pICMSST;
    QString cstPIS;
    Currency pPIS;
    QString cstCOFINS;
    Currency pCOFINS;
    QString cstIPI;
    Currency pIPI;

    qint64 SubtotalPontos() const { return qint64(PontosUn) * Quantidade; }
};

inline constexpr int TamanhoNomeTrocaPontos = 50;
// The longest quantity text the list keeps: a longer one keeps its first nine characters.
inline constexpr int DigitosQuantidadeTrocaPontos = 9;

// The quantity as typed into the list (its first nine characters when ten or more were typed);
// ok is false when that is not a whole number.
qint32 QuantidadeTrocaPontos(const QString &texto, bool *ok);
qint64 TotalTrocaPontos(const QList<TItemTrocaPontos> &itens);
// A whole number of points with thousands separators ("1.234").
QString PontosTexto(qint64 pontos);

// The choosers' statements for the search dialog ('%%' is its filter). The product chooser's
// points factor is the bound parameter ParamPontosPorValor.
QStringList SqlClientesTrocaPontos();
QStringList SqlProdutosTrocaPontos();
inline constexpr const char *ParamPontosPorValor = "pontosPorValor";
// CartaoFidelidade/PontosPorValorDeVenda as a number; 1 when the stored text is none.
Currency PontosPorValorDeVenda(TConexao &conexao);

// The points report's query: net points per launch date with the date they expire, of the
// parameters :validade (months), :dtLancamento (the oldest launch date that counts) and
// :idCliente.
QStringList SqlPontuacaoClientes();

// Locks the customer's row until the transaction ends and reads the balance under the lock:
// the balance an exchange may spend, whatever another workstation spent meanwhile.
qint32 SaldoPontosTravado(TConexao &conexao, qint32 idCliente);

// Messages the exchange shows.
inline constexpr const char *MsgSaldoExcedido = "O total dos itens excede o saldo disponível";

class TTrocaPontos
{
public:
    explicit TTrocaPontos(TDM1 &dm);

    // The movement and its items, numbered from 1 in list order, through the data module's
    // shared movement and item datasets. Value is the new movement's key. On failure nothing is
    // committed nor undone here: the caller rolls back. The shared datasets are given back (the
    // movement dataset's filter removed, the item dataset closed) in every case.
    TReturnInt64 GerarMovimentacao(qint32 idCliente, const QList<TItemTrocaPontos> &itens);

    // The whole exchange inside the caller's transaction: the customer's row locked (so that two
    // workstations exchanging for one customer take turns), the balance read again and compared
    // with the list's total, the movement, and the debit of the total. Never commits; on
    // failure the caller rolls the connection back.
    TReturnInt64 Trocar(qint32 idCliente, const QList<TItemTrocaPontos> &itens);

private:
    qint64 gravar(qint32 idCliente, const QList<TItemTrocaPontos> &itens, const QString &natOp, const QString &cfop);

    TDM1 &m_dm;
};
