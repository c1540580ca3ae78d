// The route composition ("Rotar por vendedor"): the customers without a route on the left, the
// chosen route's customers in their order on the right, and the actions between them, each one
// committed at once through the route engine (no route chosen: "Selecione uma rota.").
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QtGlobal>
#include <functional>

class QComboBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmClienteRota : public TBaseForm
{
    Q_OBJECT
public:
    TfrmClienteRota();

    // The route combo set to the route of that key, and its customers shown.
    void SelecionarRota(qint64 idRota);
    // Both grids read again, the current customers kept where they still are.
    void Atualizar();
    qint64 IdRota() const;

    void btnAdicionarClick();
    void btnAdicionarTodosClick();
    void btnRemoverClick();
    void btnRemoverTodosClick();
    void btnSubirClick();
    void btnDescerClick();

    QComboBox *cbRota = nullptr;
    QTableView *grdClientes = nullptr;
    QTableView *grdRota = nullptr;
    QStandardItemModel *fdmClientes = nullptr;
    QStandardItemModel *fdmRota = nullptr;
    QPushButton *btnAdicionar = nullptr;
    QPushButton *btnAdicionarTodos = nullptr;
    QPushButton *btnRemover = nullptr;
    QPushButton *btnRemoverTodos = nullptr;
    QPushButton *btnSubir = nullptr;
    QPushButton *btnDescer = nullptr;
    QPushButton *BtnSair = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    qint64 atual(QTableView *grade, QStandardItemModel *m) const;
    void selecionar(QTableView *grade, QStandardItemModel *m, qint64 idPessoa);
    void acao(const char *nome, bool ocupado, const std::function<qint64()> &corpo);
};
