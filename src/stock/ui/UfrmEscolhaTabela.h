// The common ground of the two small pick lists of a stock lookup (price table, stock
// location): a modal list of keys and names read from a template with a bound search
// pattern, Ok and Cancel, and the key of the row chosen. Nothing here writes.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTimer;
class TConexao;
class TDataSet;
class TDBGridEx;

class TfrmEscolhaTabela : public QDialog
{
    Q_OBJECT
public:
    // The list's columns are ID and `coluna`; `padrao` is a first row (ID 0) or empty for none.
    TfrmEscolhaTabela(QWidget *owner, TConexao &conexao, const QString &titulo, const QStringList &modelo,
                      const QString &lista, const QString &coluna, const QString &padrao);

    // The key to stand on when the list opens.
    qint32 fId = -1;
    // The search text of the last search.
    QString sFiltro;

    // Re-reads the list for the text of the search box; the list then stands on its last row.
    void Pesquisar();
    // The key of the current row; -1 when the list is empty.
    qint32 IdAtual() const;

    TDataSet *zrqAuxiliar = nullptr;
    QStandardItemModel *cdsLista = nullptr;
    TDBGridEx *DBGrid1 = nullptr;
    QPlainTextEdit *DBMemo = nullptr;
    QLineEdit *edtConsulta = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    // Whether typing in the grid searches (the price tables do, the locations do not).
    bool BuscaDigitada = false;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool teclaGrade(QKeyEvent *event);
    void confirmar();

    QStringList m_modelo;
    QString m_padrao;
    bool m_aberto = false;
};
