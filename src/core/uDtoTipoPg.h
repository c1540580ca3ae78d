// Payment types in memory: one row of tipo_pg (code, name, the financial company that owes the
// amount of card operations and the percentage it keeps) and the owning list searched by code.
// The sale's payment line derives from TTipoPg.
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"

#include <QMetaType>
#include <QString>

class TConexao;

class TTipoPg
{
    Q_GADGET
    Q_PROPERTY(QString CodTipoPg READ CodTipoPg WRITE SetCodTipoPg)
    Q_PROPERTY(QString Descricao READ Descricao WRITE SetDescricao)
    Q_PROPERTY(qint32 IdFinanceira READ IdFinanceira WRITE SetIdFinanceira)
    Q_PROPERTY(bool Parcelado READ Parcelado WRITE SetParcelado)
    Q_PROPERTY(Currency Taxa READ Taxa WRITE SetTaxa)

public:
    TTipoPg() = default;
    virtual ~TTipoPg() = default;
    TTipoPg(const TTipoPg &) = default;
    TTipoPg &operator=(const TTipoPg &) = default;

    // Empty texts, zero numbers, Parcelado false, fTipoNFCe 0.
    virtual void Clear();

    const QString &CodTipoPg() const { return fCodTipoPg; }
    void SetCodTipoPg(const QString &aValue) { fCodTipoPg = aValue; }
    const QString &Descricao() const { return fDescricao; }
    void SetDescricao(const QString &aValue) { fDescricao = aValue; }
    // The financial company (a person) that owes receivables of this type; 0 for none.
    qint32 IdFinanceira() const { return fIdFinanceira; }
    void SetIdFinanceira(qint32 aValue) { fIdFinanceira = aValue; }
    bool Parcelado() const { return fParcelado; }
    void SetParcelado(bool aValue) { fParcelado = aValue; }
    // The percentage the financial company keeps (12.5 for 12.5%).
    Currency Taxa() const { return fTaxa; }
    void SetTaxa(Currency aValue) { fTaxa = aValue; }

    // The payment kind of the consumer invoice (tPag); only the sales engine's loader fills it.
    quint8 fTipoNFCe = 0;

protected:
    QString fCodTipoPg;
    QString fDescricao;
    qint32 fIdFinanceira = 0;
    bool fParcelado = false;
    Currency fTaxa;
};

class TListaTipoPg : public TObjLst<TTipoPg>
{
public:
    TListaTipoPg() : TObjLst<TTipoPg>(true) {}

    // The first entry whose code equals aCodTipoPg exactly (case and blanks count); null when
    // none does. The list keeps the entry.
    TTipoPg *Find(const QString &aCodTipoPg) const;

    // Appends every row of tipo_pg, in code order: code and name, idPessoa as the financial
    // company (0 when empty), Parcelado for "S" exactly, taxa as money. Raises core's Exception
    // with the server's message when the query fails.
    void Carregar(TConexao &aConexao);
    // The same rows; while a key reserve of the running store read the payment types' stamp
    // (TReservaChaves::MarcaTiposPg), the copy kept on this thread from the last read under that
    // same stamp answers without a read. A change on any workstation changes the stamp.
    void CarregarConferido(TConexao &aConexao);
};
