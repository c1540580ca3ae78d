// The products' records "PRO", each followed by its unit record "OUM": the products moved in
// the period, or those of an inventory list.
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TConexao;

enum class TTipoPRO { tpSped, tpInventario };

// The accounting system's two codes of a commercial unit (PRO fields 6 and 7); "8" and "29"
// for a unit without codes of its own.
struct TUnidadeFortes
{
    QString Campo6;
    QString Campo7;
};
TUnidadeFortes UnidadesFortes(const QString &unidade);

class TPRO : public UBaseFortes::TEscritorFortes
{
public:
    explicit TPRO(TConexao &conexao) : m_conexao(conexao) {}

    QDate DtInicio;
    QDate DtFim;
    TTipoPRO Tipo = TTipoPRO::tpSped;

    // Keeps a reference to the inventory list (items with a `Produto`), read by each Gerar in
    // mode tpInventario; the caller keeps it alive and owns it.
    template <class TLista> void SetListaIIV(const TLista *lista)
    {
        fLst = [lista]() {
            QStringList codigos;
            for (const auto &item : *lista) {
                codigos << QVariant::fromValue(item->Produto).toString();
            }
            return codigos;
        };
    }

    void Gerar() override;

private:
    TConexao &m_conexao;
    std::function<QStringList()> fLst;
};
