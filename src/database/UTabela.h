// One table of the schema model: its columns, indexes, foreign keys and extras. A table
// definition is one aggregate that reads like the table's description:
//
//     TTabela t{
//         .Nome = "acesso_menu",
//         .Versao = 1,
//         .Campos = {
//             // name         type       size dec null     sign      default key
//             {"idOperador", tpInteger, 0,   0,  NaoNulo, Unsigned, "",     PK},
//             {"modulo",     tpString,  50,  0,  Nulo,    Signed,   "",     PK},
//             {"keyForm",    tpString,  250, 0,  Nulo},
//         },
//         .Indices = {{"IDX_Modulo", ikIndex, {"modulo"}}},
//         .ChavesEstrangeiras = {
//             {"fk_menus_operadores1", "acesso_operadores", {{"idOperador", "idOperador"}}, Cascade, Cascade},
//         },
//     };
#pragma once

#include "database/UCampo.h"
#include "database/UChaveEstrangeira.h"
#include "database/UExtras.h"
#include "database/UIndice.h"

#include <QList>
#include <QString>

// A table's definition version. Assigning sets it; an extension of a table raises the version
// of its base definition with `+=` (`t.Versao += 1` on a version-4 table gives 5).
class TVersao
{
public:
    TVersao(int valor = 0) : m_valor(valor) {}
    TVersao &operator=(int valor)
    {
        m_valor = valor;
        return *this;
    }
    TVersao &operator+=(int acrescimo)
    {
        m_valor += acrescimo;
        return *this;
    }
    operator int() const { return m_valor; }

private:
    int m_valor;
};

struct TTabela
{
    QString Nome{};
    QString Comentario{}; // no DDL uses it
    TVersao Versao{};
    QList<TCampo> Campos{}; // in the order of a new table; columns added later go to its end
    QList<TIndice> Indices{};
    QList<TChaveEstrangeira> ChavesEstrangeiras{};
    QList<TExtras> Extras{}; // in the order in which they run within one execution point

    // Arguments in the order of the definitions written as calls (default before sign, null and
    // key, unlike TCampo); returns the new column.
    TCampo &AddCampo(const QString &nome, TTipo tipo, int tamanho, int decimais, const QString &valorPadrao,
                     bool semSinal, TObrigatoriedade obrigatoriedade, bool chavePrimaria,
                     const QString &comentario = QString());
    TIndice &AddIndice(const QString &nome, TIndexKind kind, const QStringList &campos = {});
    TChaveEstrangeira &AddChaveEstrangeira(const QString &nome, const QString &tabelaMestre, TOption onDelete,
                                           TOption onUpdate);
    TExtras &AddExtra(const TExtras &extra);
    // A new extra with `Sincronizar` as given and the point oeAntesDasTabelas.
    TExtras &AddExtra(bool sincronizar = true);

    const TCampo *Campo(const QString &nome) const; // by name, case ignored; nullptr when absent
    QStringList CamposChave() const;                // key columns in column order
};
