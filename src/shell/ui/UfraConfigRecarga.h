// The mobile top-up tab of the settings screen ("Recarga on-line"): the store's account at the
// top-up network and the cash account and register its sales go to (settings table, "Regarga");
// and the list of cash-chart accounts that the settings screens offer.
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

#include <QStringList>

class QLineEdit;
class TComboBoxEx2;
class TConexao;

// The leaf accounts ("L") of the cash chart, "[codContasCaixa] descricao", ordered by code:
// entry type "C" or "D" (empty for both); kind 1 only transfer accounts, 2 only the others,
// 0 both. On the data module's shared connection, or on the one given. Raises the database error.
QStringList GetListaContasCaixa(const QString &tipoLancamento, int tipoLista);
QStringList GetListaContasCaixa(const QString &tipoLancamento, int tipoLista, TConexao &conexao);

class TfraConfigRecarga : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigRecarga(TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

private:
    TConexao &m_conexao;
    QLineEdit *edtLoginLoja;
    QLineEdit *edtNomePrimario;
    QLineEdit *edtSenhaPrimaria;
    QLineEdit *edtVersaoRecarga;
    TComboBoxEx2 *cbContasCaixaRegarca;
    TComboBoxEx2 *cbCaixaRecarga;
};
