// The deliveries of a sale: one `entrega` row per trip, waiting to go out ("A") when made, with one
// `entrega_itens` row per sale item it carries. What an item still lacks (its pending quantity) is
// the sold quantity minus, over every delivery of the sale and its rows of that item, what was
// carried less what came back: a returned quantity is pending again.
#pragma once

#include "core/Currency.h"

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

    // What each live item of the sale still lacks (only those above zero), in item order.
    static QList<TEntregaItemDados> Pendentes(TConexao &conexao, qint64 idVenda);

private:
    int gerar(const QList<TEntregaItemDados> *dados, bool commit);

    TConexao &m_conexao;
    QString m_idEntrega;
    int m_gerados = 0;
};
