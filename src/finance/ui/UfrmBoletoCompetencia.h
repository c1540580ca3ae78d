// The boletos of a competence month: every open account whose history carries the month's
// marker, issued in one run through one bank account in the itemised layout, with the
// remittance file when asked.
#pragma once

#include "finance/ui/UrptBoleto.h"

#include <QDate>
#include <QStringList>

class TfrmBoletoCompetencia : public TrptBoleto
{
    Q_OBJECT
public:
    explicit TfrmBoletoCompetencia(TConexao &conexao, QWidget *parent = nullptr);

    // The twelve months of `hoje`'s year, "MM/YYYY", January first.
    static QStringList Meses(const QDate &hoje);

    TComboBoxEx2 *cbCompetencia = nullptr;

protected:
    void Configurar(TEmissaoBoleto &emissao) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_bancoEscolhido = false;
};
