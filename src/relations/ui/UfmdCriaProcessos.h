// The creation screen of a process: its owner (chosen or distributed), customer and title, its
// items edited in the item record, and its history with the attachments. The process and its
// items are edited in memory and written in one short unit of work at Salvar (or before the
// history dialog), so nothing stays locked while the operator types.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class TlstAuxiliar;
class TProcessoEmEdicao;
class TProcessos;
struct TItemProcessoEdicao;

class TfmdCriaProcessos : public TBaseForm
{
    Q_OBJECT
public:
    // `rapida`: opened by the quick-creation entry, on a new process.
    explicit TfmdCriaProcessos(bool rapida = false);
    ~TfmdCriaProcessos() override;

    // How the search dialogs are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The history dialog; true when it wrote an entry. The modal dialog unless a test sets it.
    static inline std::function<bool(QWidget *pai, TProcessos &processos, qint64 idProcesso)> InserirNoHistorico;
    // Where an attachment is saved (title, proposed name, extension); the file dialog unless set.
    static inline std::function<QString(QWidget *pai, const QString &titulo, const QString &proposto,
                                        const QString &extensao)>
        EscolherDestino;

    // Shows a stored process (the list's Editar).
    void Carregar(qint64 idProcesso);
    // The stored process's key; 0 for a new one until it is written.
    qint64 IdProcesso() const { return m_id; }
    bool Rapida() const { return m_rapida; }
    // The key (within the edit) of the current item; 0 without one.
    qint64 ItemAtual() const;
    // The items as edited (the one of key `atual` made current, else the current one kept), and
    // the history read again.
    void CarregarItens(qint64 atual = 0);
    void CarregarHistorico();
    TProcessos &Processos() const { return *m_processos; }
    // The item record's view of the edit: an item by key (null when gone), and an item kept
    // (a new one when its key is 0; numbered then). Value: its key.
    const TItemProcessoEdicao *Item(qint64 chave) const;
    qint64 GuardarItem(const TItemProcessoEdicao &item);

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnLocalizarClick();
    void BtnOkClick();
    void BtnCancelClick();
    void btnInserirHistoricoClick();
    void btnProprietarioClick();
    void btnClienteClick();
    void dbtArquivoClick();

    QLineEdit *DBENumReg = nullptr;
    QLineEdit *edtCriador = nullptr;
    QLineEdit *edtAbertura = nullptr;
    QLineEdit *edtEncerramento = nullptr;
    QComboBox *cbSetor = nullptr;
    QComboBox *cbProprietario = nullptr;
    QPushButton *btnProprietario = nullptr;
    QLineEdit *edtDescricao = nullptr;
    QLineEdit *edtCliente = nullptr;
    QPushButton *btnCliente = nullptr;
    QTableView *dbgItens = nullptr;
    QStandardItemModel *fdmItens = nullptr;
    QTableView *dbgHistorico = nullptr;
    QStandardItemModel *fdmHistorico = nullptr;
    QPushButton *dbtArquivo = nullptr;
    QPushButton *btnInserirHistorico = nullptr;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void carregarProprietarios(qint64 manter);
    // The process as shown written and committed in one unit of work (the owner distributed
    // when `distribuir` and the list shows "Automático"); an error is raised with nothing
    // written and the edit as it was. False after a refusal already shown.
    bool gravar(bool distribuir);
    QString buscar(TlstAuxiliar &busca);

    std::unique_ptr<TProcessos> m_processos;
    std::unique_ptr<TProcessoEmEdicao> m_edicao;
    bool m_rapida;
    bool m_existente = false; // opened on a stored process
    qint64 m_id = 0;
    qint64 m_idCliente = 0;
    qint64 m_idCriador = 0;
};

// The record of one item of the process on the creation screen.
class TfchCriaProcessos : public TBaseForm
{
    Q_OBJECT
public:
    TfchCriaProcessos();

    // The item to edit (its key in the creation screen's edit; 0: a new one).
    void Preparar(TfmdCriaProcessos *dono, qint64 chave);
    qint64 Chave() const { return m_chave; }

    void btnSelecionarDescricaoClick();
    void BtnOkClick();

    QLineEdit *edtItem = nullptr;
    QPushButton *btnSelecionarDescricao = nullptr;
    QSpinBox *sePraso = nullptr;
    QLineEdit *edtConclusao = nullptr;
    QPlainTextEdit *dbmDescricao = nullptr;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void limpar();

    QPointer<TfmdCriaProcessos> m_dono;
    qint64 m_chave = 0;
    qint64 m_idProcessoBase = 0;
};
