// "Relatório de Processos": the processes of the filters grouped by owner, each with its items
// and counters; and "Processos por proprietário": per operator taking part in processes, the
// history entries of each status registered in a period.
#pragma once

#include "relations/URelatorioProcessos.h"
#include "shell/ui/UrptFiltrado.h"

#include <QList>
#include <QPair>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TlstAuxiliar;

class TrptProcessos : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptProcessos(QWidget *parent = nullptr);

    // How the search dialogs are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnPessoaClick();
    void btnResponsavelClick();
    void btnCriadorClick();
    void btnLimparClick();

    QLineEdit *edtCodigoPessoa = nullptr;
    QLineEdit *edtPessoa = nullptr;
    QPushButton *btnPessoa = nullptr;
    QComboBox *cbSetor = nullptr;
    QLineEdit *edtResponsavel = nullptr;
    QPushButton *btnResponsavel = nullptr;
    QComboBox *cbStatus = nullptr;
    QLineEdit *edtCriador = nullptr;
    QPushButton *btnCriador = nullptr;
    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;
    QCheckBox *cbPular = nullptr;
    QCheckBox *cbItensProcessos = nullptr;
    QPushButton *btnLimpar = nullptr;

    qint64 IdCliente() const { return m_idCliente; }
    qint64 IdProprietario() const { return m_idProprietario; }
    qint64 IdCriador() const { return m_idCriador; }

protected:
    void Filtrar() override;

private:
    // A search over active user operators with their sector links; the chosen row's key,
    // login and sector, or false when nothing was chosen.
    bool buscarOperador(const QString &titulo, qint64 idSetor, qint64 &id, QString &login, qint64 &setor);

    qint64 m_idCliente = 0;
    qint64 m_idProprietario = 0;
    qint64 m_idCriador = 0;
    QList<TProcessoRelatorio> m_processos;
    QList<QPair<int, int>> m_linhas; // per printed line: the process and its item (-1: none)
};

class TrptProcessosPorProprietario : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptProcessosPorProprietario(QWidget *parent = nullptr);

    QComboBox *cbSetor = nullptr;
    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;

protected:
    void Filtrar() override;
};
