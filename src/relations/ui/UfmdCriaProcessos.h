// The creation screen of a process: its owner (chosen or distributed), customer and title, its
// items edited in the item record, and its history with the attachments. What the screen posts
// is committed when it closes.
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
class TProcessos;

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
    qint64 IdProcesso() const { return m_id; }
    bool Rapida() const { return m_rapida; }
    qint64 ItemAtual() const;
    // The items and the history read again.
    void CarregarItens();
    void CarregarHistorico();
    TProcessos &Processos() const { return *m_processos; }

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
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void carregarProprietarios(qint64 manter);
    // The process row written from the screen (inserted the first time), kept for the close.
    bool postar(qint64 idProprietario);
    QString buscar(TlstAuxiliar &busca);

    std::unique_ptr<TProcessos> m_processos;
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

    // The item to edit (0: a new one) of the creation screen's process.
    void Preparar(TfmdCriaProcessos *dono, qint64 idProcessoItem);
    qint64 IdProcessoItem() const { return m_idItem; }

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
    qint64 m_idItem = 0;
    qint64 m_idProcessoBase = 0;
};
