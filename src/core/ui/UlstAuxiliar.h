// The search dialog through which screens let the user pick a record: rows of a caller's SQL
// template, filtered by what the user types (1.5 s after the last key, the filter always a
// bound LIKE parameter), ordered by a clicked column, and an optional stored search that
// brings back the filter, order and row the next time the same screen opens it.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TConexao;
class TDataSet;
class TDataSetModel;
class TDBGridEx;

// One stored search, owned by the calling screen and named after the search's key.
class TConsulta : public QObject
{
    Q_OBJECT
public:
    explicit TConsulta(QObject *owner) : QObject(owner) {}
    QString Campo; // the column the result is ordered by (empty: the template's order)
    Qt::SortOrder Ordem = Qt::AscendingOrder;
    QString Texto;      // the filter
    QByteArray Posicao; // the chosen row
};

class TlstAuxiliar : public QDialog
{
    Q_OBJECT
public:
    TlstAuxiliar(QWidget *AOwner, TConexao &Conector, bool TelaCheia = false);
    ~TlstAuxiliar() override;

    // The logged-in operator's key as text (empty before login); the shell sets it.
    static inline std::function<QString()> IdOperadorLogado;

    void SetOcultarCampo(const QString &Value);
    void SetEmBranco();
    void SetFiltro(const QString &Value, bool Bloquear);
    void Open();
    // Installs the cell painter of results with a customer classification ("idClassificacao"
    // and the font colour "corLetra").
    void ListaClassificacao();

    // The timer's handler: runs the waiting search now.
    void Timer1Timer();
    // The search itself; `limitado` is the opening form (at most 10 rows, blank mode ignored).
    void Pesquisar(bool limitado);
    // The stored-search key: owner's name, "_", operator, "_", caption without spaces and accents.
    QString ChaveConsulta() const;
    TConsulta *Consulta() const { return m_consulta; }

    // The LIKE pattern of a filter: "%", "_" and "\" kept literal, spaces as "%", "%" around.
    static QString PadraoFiltro(const QString &filtro);

    // A typed search over a template without a LIMIT of its own reads this many rows first and
    // as many more each time the grid is scrolled to its last row, so that a search over a large
    // table shows its first rows without reading every match; every row stays reachable.
    static constexpr int LinhasPorPagina = 100;
    // Reads the next rows of the current search (nothing when every row is read); the current
    // row stays. False when there was nothing more to read.
    bool CarregarMais();

    void done(int r) override;

    // Controls, named as the screens and tests look for them.
    TDataSet *zrqAuxiliar = nullptr;
    TDataSetModel *dsrAuxiliar = nullptr;
    TDBGridEx *DBGrid1 = nullptr;
    QPlainTextEdit *DBMemo = nullptr;
    QLineEdit *edtConsulta = nullptr;
    QTimer *Timer1 = nullptr;
    QCheckBox *cbConsulta = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    QString sFiltro;
    bool fFixo = false;
    QStringList fSQL;
    QStringList fOcultar;
    QStringList fTamanhoCampo;
    bool bEmBranco = false;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void executar(bool limitado);
    void rolagem(int valor);
    void aplicarConsulta(bool limitado);
    void ordenar(int column);
    void teclaEnter();
    bool gridKey(QKeyEvent *event);
    void syncGridRow();
    void gravarArmazenar(bool checked);

    TConexao &m_conexao;
    QPointer<QWidget> m_owner;
    QPointer<TConsulta> m_consulta;
    QString m_ordemCampo;
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
    bool m_shown = false;
    int m_limite = 0;          // rows asked of the current paged search; 0 when it is not paged
    bool m_maisLinhas = false; // the paged search may have rows not read yet
    bool m_carregando = false;
};
