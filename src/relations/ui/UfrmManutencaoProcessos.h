// The screen on which operators work on their processes: read them, conclude and reopen items,
// add to the history, download attachments and, in conference mode, close processes. Opening it
// in conference mode first deletes the processes closed more than a year ago.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TProcessos;

class TfrmManutencaoProcessos : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmManutencaoProcessos(bool conferencia = false);
    ~TfrmManutencaoProcessos() override;

    // Where the user saves an attachment: the dialog's title, the name it proposes and the
    // default extension; an empty answer writes nothing. The file dialog unless a test sets it.
    static inline std::function<QString(QWidget *pai, const QString &titulo, const QString &proposto,
                                        const QString &extensao)>
        EscolherDestino;
    // The history dialog for a process; true when it wrote an entry. The modal dialog unless set.
    static inline std::function<bool(QWidget *pai, TProcessos &processos, qint64 idProcesso)> InserirNoHistorico;

    bool Conferencia() const { return m_conferencia; }
    TProcessos &Processos() const { return *m_processos; }

    // Rebuilds the process list from the owner and status (and the dates, for the dated entries).
    void Filtrar();
    qint64 ProcessoAtual() const;
    qint64 ItemAtual() const;
    qint64 HistoricoAtual() const;
    // Makes the process current when listed.
    bool Posicionar(qint64 idProcesso);

    void btnMarcarComoLidoClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void btnEncerrarClick();
    void dbtArquivoClick();

    QComboBox *cbFuncionario = nullptr;
    QComboBox *cbStatus = nullptr;
    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;
    QLabel *lQuantidade = nullptr;
    QTableView *dbgProcessos = nullptr;
    QTableView *dbgItens = nullptr;
    QPlainTextEdit *dbmDescricao = nullptr;
    QTableView *dbgHistorico = nullptr;
    QPushButton *dbtArquivo = nullptr;
    QPushButton *btnMarcarComoLido = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *btnEncerrar = nullptr;
    QPushButton *btnSair = nullptr;
    QStandardItemModel *fdmProcessos = nullptr;
    QStandardItemModel *fdmItens = nullptr;
    QStandardItemModel *fdmHistorico = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void carregarOperadores();
    void carregarItens();
    void carregarHistorico();
    void mostrarTextoItem();
    void ajustarTextoItem();
    void gravarTextoItem();
    // The list again, keeping the process current when the status is "Todos".
    void refiltrarMantendo(qint64 idProcesso);

    bool m_conferencia;
    std::unique_ptr<TProcessos> m_processos;
    QString m_textoCarregado;
};

// The extra rights of the maintenance screen.
void RegistrarDireitosManutencaoProcessos();
