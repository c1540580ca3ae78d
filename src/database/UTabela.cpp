#include "database/UTabela.h"

TCampo &TTabela::AddCampo(const QString &nome, TTipo tipo, int tamanho, int decimais, const QString &valorPadrao,
                          bool semSinal, TObrigatoriedade obrigatoriedade, bool chavePrimaria,
                          const QString &comentario)
{
    Campos << TCampo{nome,
                     tipo,
                     tamanho,
                     static_cast<qint8>(decimais),
                     obrigatoriedade,
                     semSinal ? Unsigned : Signed,
                     valorPadrao,
                     chavePrimaria ? PK : NoKey,
                     comentario};
    return Campos.last();
}

TIndice &TTabela::AddIndice(const QString &nome, TIndexKind kind, const QStringList &campos)
{
    Indices << TIndice{nome, kind, campos, Nome};
    return Indices.last();
}

TChaveEstrangeira &TTabela::AddChaveEstrangeira(const QString &nome, const QString &tabelaMestre, TOption onDelete,
                                                TOption onUpdate)
{
    ChavesEstrangeiras << TChaveEstrangeira{nome, tabelaMestre, {}, onDelete, onUpdate, Nome};
    return ChavesEstrangeiras.last();
}

TExtras &TTabela::AddExtra(const TExtras &extra)
{
    Extras << extra;
    return Extras.last();
}

TExtras &TTabela::AddExtra(bool sincronizar)
{
    TExtras extra;
    extra.Sincronizar = sincronizar;
    return AddExtra(extra);
}

const TCampo *TTabela::Campo(const QString &nome) const
{
    for (const TCampo &c : Campos) {
        if (c.Nome.compare(nome, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

QStringList TTabela::CamposChave() const
{
    QStringList keys;
    for (const TCampo &c : Campos) {
        if (c.ChavePrimaria) {
            keys << c.Nome;
        }
    }
    return keys;
}
