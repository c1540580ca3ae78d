// The pending delivery of a sale: one `entrega` row waiting to go out ("A") with one
// `entrega_itens` row per item of the sale that still has quantity to deliver.
#pragma once

#include <QString>

class TConexao;

class TEntrega
{
public:
    explicit TEntrega(TConexao &conexao);
    TEntrega(const TEntrega &) = delete;
    TEntrega &operator=(const TEntrega &) = delete;

    // The sale's id as text.
    QString IdVenda;

    // The delivery of what the sale's live items still lack: the sold quantity minus what the
    // sale's earlier deliveries carried (delivered minus returned). Nothing is written when no
    // item lacks anything. Commits only with `Commit`; errors are raised with the prefix
    // "TEntrega.GerarParaEntrega" and a line break, the caller rolling back. Value: the new
    // delivery's id, 0 when none was needed.
    int GerarParaEntrega(bool Commit);

private:
    TConexao &m_conexao;
};
