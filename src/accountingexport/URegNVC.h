// The consumer invoices of one direction (NFVC, and NFC-e whatever their note type) as records
// "NVC", each document in force followed by its items "PNC" and its tax groups "IVC".
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class TConexao;

class TNVC : public UBaseFortes::TEscritorFortes
{
public:
    explicit TNVC(TConexao &conexao);
    ~TNVC() override;

    QDate DtFim;
    QDate DtInicio;
    QString Estabelecimento;
    QString ModoMovimentacao; // "E" entries, "S" exits

    void Gerar() override;

private:
    // Reads the items and the tax groups of the documents `codigos` for GerarPNC and GerarIVC.
    void CarregarLotes(const QList<qint64> &codigos);
    void GerarPNC(const QString &idMovimentacao);
    void GerarIVC(const QString &idMovimentacao);
    // The origin and CST lines: from the movement item, or the product's exit CSTs in both
    // directions.
    QStringList LinhasOrigemCST() const;

    TConexao &m_conexao;
    bool m_origemMovimento = false;
    UBaseFortes::TLoteFortes m_lotePNC;
    UBaseFortes::TLoteFortes m_loteIVC;
};
