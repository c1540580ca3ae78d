// The return note of a remittance: the NF-e exits of a period, the entry nature of the return
// and "Gerar Retorno", which builds the return note, stores it through the movement writer,
// commits and opens the entry note list with the note editor on it.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;
class TConexao;
class TDateEditEx;

class TfrmNotaRetorno : public QDialog
{
    Q_OBJECT
public:
    TfrmNotaRetorno(TConexao &conexao, QWidget *parent = nullptr);

    // Opens the new return note: the entry note list with the note editor on it, unless a test
    // answers.
    static inline std::function<void(qint64 idMovimentacao)> AbrirNota;

    // The remittances of the period.
    void AplicarFiltro();
    void btnGerarRetornoClick();
    // The current remittance's id; 0 when none.
    qint64 IdAtual() const;
    // The id of the return note the last generation stored; 0 before one.
    qint64 IdRetorno() const { return m_idRetorno; }

    TDateEditEx *dtpInicio, *dtpFim;
    QComboBox *cbNatOpRemessa;
    QTableWidget *dbgRemessas;
    QPushButton *btnGerarRetorno, *btnSair;

private:
    TConexao &m_conexao;
    qint64 m_idRetorno = 0;
};
