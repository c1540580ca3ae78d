// The dialog that adds an entry, with an optional file, to a process's history.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TProcessos;

class TfrmInserirNoHistorico : public QDialog
{
    Q_OBJECT
public:
    TfrmInserirNoHistorico(TProcessos &processos, qint64 idProcesso, QWidget *parent = nullptr);

    // The file to attach, given the dialog's title and filter; empty when cancelled. The file
    // dialog unless a test sets it.
    static inline std::function<QString(QWidget *pai, const QString &titulo, const QString &filtro)> EscolherArquivo;

    // Runs the dialog modally; true when it wrote the entry (kept for the caller's commit).
    static bool Executar(QWidget *pai, TProcessos &processos, qint64 idProcesso);

    void btnSelecionarArquivoClick();
    void btnSalvarClick();

    QPlainTextEdit *mmObservacoes = nullptr;
    QLineEdit *edtArquivo = nullptr;
    QPushButton *btnSelecionarArquivo = nullptr;
    QPushButton *btnSalvar = nullptr;
    QPushButton *btnCancelar = nullptr;

private:
    TProcessos &m_processos;
    qint64 m_idProcesso;
};
