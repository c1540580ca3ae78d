// The goods invoices of one direction as records "NFM" (the document), each document in force
// followed by its items "PNM" and its tax groups "INM" (values summed by CFOP, and outside the
// normal regime also by PIS and COFINS CST and ICMS rate).
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class TConexao;

// The CFOPs of sales under tax substitution, and the entry CFOPs of fuels.
extern const QStringList CFOPsST;
extern const QStringList CFOPsCombustivel;

// A CST or CSOSN written as the text of a number, as the accounting system's two-digit CST.
QString ConverterCSOSN(const QString &cst);
// "1" taxed (0), "2" exempt or not taxed (40, 41), "3" any other.
QString IndicadorTributacao(qint64 cstB);

class TNFM : public UBaseFortes::TEscritorFortes
{
public:
    explicit TNFM(TConexao &conexao);
    ~TNFM() override;

    QDate DtFim;
    QDate DtInicio;
    QString Estabelecimento;
    QString ModoMovimentacao; // "E" entries, "S" exits

    void Gerar() override;

private:
    void GerarPNM(const QString &idMovimentacao);
    void GerarINM(const QString &idMovimentacao, const QString &uf);
    // Reads the items and the tax groups of the documents `codigos` for GerarPNM and GerarINM.
    void CarregarLotes(const QList<qint64> &codigos);
    // The item lines of the origin and CSTs: from the movement or from the product's register.
    QStringList LinhasOrigemCST(bool origemMovimento) const;
    bool OrigemDoMovimento();

    TConexao &m_conexao;
    bool m_origemMovimento = false;
    UBaseFortes::TLoteFortes m_lotePNM;
    UBaseFortes::TLoteFortes m_loteINM;
};
