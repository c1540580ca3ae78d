// The link window of suppliers' product codes: one row per code still to be linked, each linked
// to an existing product ("Atribuir") or marked to have a product registered from it
// ("Cadastrar"), with its conversion factor; "Gravar" checks every row and writes the links.
#pragma once

#include "core/uReturnCustom.h"
#include "purchasing/UFornecedorProduto.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QAbstractTableModel;
class QPushButton;
class QTableView;
class TConexao;
class TlstAuxiliar;

class TfrmFornecedorProduto : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFornecedorProduto(TConexao &conexao, QWidget *parent = nullptr);
    ~TfrmFornecedorProduto() override;

    // Fills the rows from the list and keeps it (the caller owns it and outlives the window);
    // the caller then shows the window modally: Accepted once "Gravar" saved every row.
    void Execute(TListaFornecedorProduto *lista);

    void btnAtribuirClick();
    void BtnOkClick();
    void BtnCancelClick();
    // The product of a row marked "Cadastrar", found or registered.
    TReturnInt64 CadastrarProduto(int linha);
    void ExcluirVinculo(qint64 idPessoa, qint64 idProduto, const QString &codigo);
    void GravarVinculo(qint64 idPessoa, qint64 idProduto, Currency fator, const QString &codigo);

    const QList<TLinhaFornecedorProduto> &Linhas() const { return m_linhas; }
    QAbstractTableModel *Modelo() const { return m_modelo; }
    // The groups of the drop-down (idgrupoProduto, descricao), read by Execute.
    const QList<QPair<int, QString>> &Grupos() const { return m_grupos; }

    // Runs the product search (tests answer it); exec() when not set.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    QTableView *cxGrid1 = nullptr;
    QPushButton *btnAtribuir = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class UfrmFornecedorProduto_Modelo;
    friend class UfrmFornecedorProduto_Editor;
    void cxGrid1DBTableView1CellDblClick(int coluna);
    void alternarCadastrar(int linha);

    TConexao &m_conexao;
    TListaFornecedorProduto *fLstFP = nullptr;
    QList<TLinhaFornecedorProduto> m_linhas;
    QList<QPair<int, QString>> m_grupos;
    QAbstractTableModel *m_modelo = nullptr;
};
