// The blind cash count: per payment type the operator types the money found in the drawer,
// without seeing what the system expects; then, unless the settings skip it, gives a reason for
// every row that differs (drawn in red). The grid is a thin model over the controller's count rows.
#pragma once

#include "devices/UControleCaixa.h"

#include <QAbstractTableModel>
#include <QDialog>

class QPushButton;
class TConexao;
class TDBGridEx;
class TGradeBatimentoCaixa;

class TBatimentoCaixaModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColuna { colCodTipoPg, colDescricao, colValorInformado, colMotivo, colQuantidade };

    explicit TBatimentoCaixaModel(TBatimentoCaixa &linhas, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Which column takes typing, and whether differing rows are drawn in red.
    void SetFase(bool valoresEditaveis, bool motivosEditaveis, bool destacar);

    TBatimentoCaixa &Linhas() const { return m_linhas; }

private:
    TBatimentoCaixa &m_linhas;
    bool m_valores = true;
    bool m_motivos = false;
    bool m_destacar = false;
};

class TfrmBatimentoCaixa : public QDialog
{
    Q_OBJECT
public:
    TfrmBatimentoCaixa(TBatimentoCaixa &linhas, TConexao &conexao, QWidget *parent = nullptr);

    TBatimentoCaixaModel *cdsBatimentoCaixa = nullptr;
    TDBGridEx *grdBatimento = nullptr;
    QPushButton *BtnSalvar = nullptr;
    QPushButton *BtnCancelar = nullptr;

    bool bInformacoes = false; // typing the counted amounts
    bool bConferencia = false; // typing the reasons of the differences
    bool bResumido = false;    // no reason phase

    void BtnSalvarClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selecionar(int linha, int coluna);
    void teclaEnter();

    TGradeBatimentoCaixa *m_grade = nullptr;
    bool m_mostrado = false;
};
