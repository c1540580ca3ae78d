// The deliveries of a sale: one `entrega` row per trip, waiting to go out ("A") when made, with one
// `entrega_itens` row per sale item it carries. What an item still lacks (its pending quantity) is
// the sold quantity minus, over every delivery of the sale and its rows of that item, what was
// carried less what came back: a returned quantity is pending again.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TConexao;

// The delivery states, in the order of their codes "A", "S", "E", "R".
enum class TTipoEntrega { teAguardando, teSaiuParaEntrega, teEntregue, teRecusada };

// "A", "S", "E" or "R".
QString TipoEntregaToStr(TTipoEntrega tipo);
// The state of a code; false when the code is none of the four.
bool StrToTipoEntrega(const QString &codigo, TTipoEntrega &tipo);
// "[A] Aguardando", "[S] Saiu p/ entrega", "[E] Entregue", "[R] Recusa".
QString TipoEntregaLegenda(TTipoEntrega tipo);

// One item a delivery may carry, with the quantity to carry (`Qtde`).
struct TEntregaItemDados
{
    int idItem = 0;
    qint64 idProduto = 0;
    QString nome;
    QString un;
    Currency Qtde;
};

// A sale the generation screen offers, with what each of its items still lacks.
struct TVendaParaEntrega
{
    qint64 idVenda = 0;
    QString cidade;
    QString cliente; // "<idCliente> - <name>"
    QString razaoSocial;
    QDate dtVenda;
    Currency vTotal;
    QList<TEntregaItemDados> itens;
};

class TEntrega
{
public:
    explicit TEntrega(TConexao &conexao);
    TEntrega(const TEntrega &) = delete;
    TEntrega &operator=(const TEntrega &) = delete;

    // The sale's id as text.
    QString IdVenda;
    // The customer's city and name, shown by the screens beside the new delivery.
    QString Cidade;
    QString RazaoSocial;

    // The key of the delivery the last call made; meaningful only while `Gerados` is 1.
    QString IdEntrega() const { return m_idEntrega; }
    // How many deliveries the last call made: 0 or 1.
    int Gerados() const { return m_gerados; }

    // The delivery of everything the sale's live items still lack. Nothing is written when no
    // item lacks anything. Commits only with `Commit`; errors are raised with the prefix
    // "TEntrega.GerarParaEntrega" and a line break, what this call wrote undone. Value: the new
    // delivery's id, 0 when none was needed.
    int GerarParaEntrega(bool Commit);
    // The delivery of the given items with their `Qtde`; rows of zero or less are skipped and
    // nothing is written when no row is left. Each quantity is checked, under the sale's lock,
    // against what the item still lacks ("Quantidade superior ao limite disponível.").
    int GerarParaEntrega(const QList<TEntregaItemDados> &Dados, bool Commit);

    // The generation screen's "Gerar entregas": one delivery per sale with the given quantities,
    // all in one unit of work committed at the end and undone whole when any fails. Value: how
    // many deliveries were made.
    static int GerarEntregas(TConexao &conexao, const QList<TVendaParaEntrega> &vendas);
    // The reserved and finished sales of the period (both days whole), of one customer when
    // `idCliente` is above zero, whose customer is registered and that still lack something.
    static QList<TVendaParaEntrega> VendasPendentes(TConexao &conexao, const QDate &de, const QDate &ate,
                                                    qint64 idCliente);
    // What each live item of the sale still lacks (only those above zero), in item order.
    static QList<TEntregaItemDados> Pendentes(TConexao &conexao, qint64 idVenda);

private:
    int gerar(const QList<TEntregaItemDados> *dados, bool commit);

    TConexao &m_conexao;
    QString m_idEntrega;
    int m_gerados = 0;
};
