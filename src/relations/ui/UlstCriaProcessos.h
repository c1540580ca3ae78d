// The process list ("Lista de Criação de Processos"): the processes of a creator with a history
// entry between two dates, optionally of one owner; from it processes are created, edited in
// the creation screen and deleted with everything they hold.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QStandardItemModel;
class QTableView;
class TlstAuxiliar;

class TlstCriaProcessos : public TBaseForm
{
    Q_OBJECT
public:
    TlstCriaProcessos();

    // How the search is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The list read again with the creator, the dates and the owner.
    void Filtrar();
    qint64 ProcessoAtual() const;
    bool Posicionar(qint64 idProcesso);

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnLocalizarClick();

    QComboBox *cbCriador = nullptr;
    QComboBox *cbProprietario = nullptr;
    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;
    QTableView *dbgProcessos = nullptr;
    QStandardItemModel *fdmProcessos = nullptr;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    // The conditions of the filter on `pr`, with their values.
    QString condicoes(QList<QPair<QString, QVariant>> &parametros) const;
    void abrirFicha(qint64 idProcesso);
};

// The extra rights of the base-process and process creation screens.
void RegistrarDireitosProcessos();
