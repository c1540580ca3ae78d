// The label printing window: the active products of the data module's shared products
// dataset (filtered by group and by the last label run), a print list of products with their
// number of copies, and the printing of their labels on the label printer (the window's own
// layouts, or the fixed PPLA and PPLB ones, by the stored model) or on the A4 sheet.
// Rights group "Impressão de Etiquetas" (no control of its own is catalogued).
#pragma once

#include "shell/ui/UBaseForm.h"
#include "stock/UEtiquetasJanela.h"

#include <QAbstractTableModel>
#include <QList>
#include <memory>

class QCheckBox;
class TComboBoxEx2;
class TDBGridEx;
class TDataSetModel;
class TRadioGroupEx;
class TlstAuxiliar;

// The print list: "ID", "Nome" and "Qtde." (only the copies can be edited). Rows come only
// through Adicionar while the window allows it (bInsert); any other insert is refused.
class TListaEtiquetasModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TListaEtiquetasModel(QObject *parent = nullptr);

    bool bInsert = false;
    // Appends a row when bInsert is set; false otherwise.
    bool Adicionar(const TItemEtiqueta &item);
    void Remover(int row);
    void Limpar();
    const QList<TItemEtiqueta> &Itens() const { return m_itens; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    QList<TItemEtiqueta> m_itens;
};

class TrptEtiqueta : public TBaseForm
{
    Q_OBJECT
public:
    TrptEtiqueta();
    ~TrptEtiqueta() override;

    // The search dialog's run in place of its exec (tests answer it).
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // Re-filters the products: active ones, of the chosen group, changed after the last run.
    void Filtrar();
    // Double click: the current product with one copy (refused without a barcode).
    void AdicionarProduto();
    void btnAdicionarTodosClick();
    void btnRemoverTodosClick();
    void BtnLocalizarClick();
    void btnConfigurarClick();
    void BtnPrintClick();
    // Delete in the print list: asks, then removes the current row.
    void RemoverProduto();

    TComboBoxEx2 *cbGrupo = nullptr;
    QCheckBox *cbSomenteAlterados = nullptr;
    TRadioGroupEx *rgTipo = nullptr;
    TDBGridEx *dbgProdutos = nullptr;
    TDBGridEx *DBGridEx1 = nullptr;
    TListaEtiquetasModel *fdmtProdutos = nullptr;
    QPushButton *btnAdicionarTodos = nullptr;
    QPushButton *btnRemoverTodos = nullptr;
    QPushButton *btnConfigurar = nullptr;
    QPushButton *btnSair = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    TDataSet *produtos() const;
    TConexao &conexao() const;
    // The current product of the dataset as a print-list row; false without a barcode.
    bool linhaAtual(TItemEtiqueta &item) const;
    void sincronizarGrade();

    TDataSetModel *m_modeloProdutos = nullptr;
    std::unique_ptr<TEtiquetasJanela> m_janela;
};
