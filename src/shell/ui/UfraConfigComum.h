// What the tabs of the settings screen share: the company-record controls (loaded from the row
// of `empresa` and written back to it on save), coded lists selected by code, the city search,
// and the small builders of labelled rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TConexao;
class TDataSet;
class TEditEx;
class TlstAuxiliar;

// Edits that show a column of the company row and give it back on save.
class TCamposEmpresa
{
public:
    void Add(QLineEdit *edit, const QString &coluna) { m_campos.append({edit, coluna}); }
    // A new edit named `nome` for the column, on a row of `form` captioned `rotulo`.
    TEditEx *Campo(QWidget *parent, QFormLayout *form, const char *nome, const char *coluna, const QString &rotulo);
    // Every edit gets its column's text (empty for NULL).
    void Carregar(const TDataSet &empresa) const;
    // Every column gets its edit's text: an empty text writes NULL, a number column the number.
    void Gravar(TDataSet &empresa) const;

private:
    struct TCampo
    {
        QLineEdit *edit;
        QString coluna;
    };
    QList<TCampo> m_campos;
};

// The city of the company or of the accountant: the code kept apart, state and name shown
// read-only, all three columns written on save, filled by the city search.
class TCidadeEmpresa
{
public:
    TCidadeEmpresa(const char *colunaCodigo, const char *colunaUF, const char *colunaCidade)
        : m_colCodigo(QLatin1String(colunaCodigo)), m_colUF(QLatin1String(colunaUF)),
          m_colCidade(QLatin1String(colunaCidade))
    {
    }
    // The read-only edits and the search button ". . ." on two rows of `form`.
    QPushButton *Criar(QWidget *parent, QFormLayout *form, const char *nomeUF, const char *nomeCidade,
                       const char *nomeBotao);
    void Carregar(const TDataSet &empresa);
    void Gravar(TDataSet &empresa) const;
    // The city search; OK takes the chosen row, anything else changes nothing.
    void Pesquisar(QWidget *owner, TConexao &conexao);
    QString Codigo() const { return m_codigo; }
    QString UF() const;

private:
    QString m_colCodigo, m_colUF, m_colCidade;
    QString m_codigo;
    TEditEx *m_uf = nullptr;
    TEditEx *m_cidade = nullptr;
};

// Opens (or re-reads, dropping unsaved edits) the company's single row and puts it in edit; an
// empty table gets its first row appended.
void UfraConfig_EditarLinha(TDataSet &empresa);
// The column's value as text; empty when the dataset has no such column or it is NULL.
QString UfraConfig_Texto(const TDataSet &empresa, const QString &coluna);
// Sets the column: an empty text is NULL; number columns take the text as a number.
void UfraConfig_Gravar(TDataSet &empresa, const QString &coluna, const QString &texto);

// A coded list control (object name, entries) and the code of its chosen entry ("" for none).
QComboBox *UfraConfig_Lista(QWidget *parent, const char *nome, const QStringList &itens);
QString UfraConfig_Codigo(const QComboBox *lista);
// Selects the entry whose bracket code equals `codigo`, else `padrao` (-1 for none).
void UfraConfig_SelecionarCodigo(QComboBox *lista, const QString &codigo, int padrao);

// A program text edit named `nome` (upper case unless `manterCaixa`).
TEditEx *UfraConfig_Edit(QWidget *parent, const char *nome, bool manterCaixa = false);
// The page a tab lays its controls on: a scrolling area filling the tab, so that a tab taller
// than the window scrolls instead of squeezing its rows.
QWidget *UfraConfig_Conteudo(QWidget *aba);
// Rows of a form: a caption and one control, or a caption and a control with a button beside.
void UfraConfig_Linha(QFormLayout *form, const QString &rotulo, QWidget *controle, QWidget *botao = nullptr);

// The city search of the company and of the accountant: true on OK, with the chosen row.
bool UfraConfig_PesquisarCidade(QWidget *owner, TConexao &conexao, QString &codCidade, QString &uf, QString &cidade);
// The CNAE search: true on OK with the chosen code. `tituloCodigo` titles the code column.
bool UfraConfig_PesquisarCnae(QWidget *owner, TConexao &conexao, const QString &tituloCodigo, QString &codigo);

// The screen's caption, used as the title of its message boxes.
inline const QString UfraConfig_Titulo = QStringLiteral("Configurações");

// The dialogs the tabs open, as seams that tests replace: the folder chooser (the folder, empty
// when cancelled), the open-file dialog (title, default extension, filter) and the run of a
// search dialog (true when it ended with OK). Unset, the real dialogs run.
struct TDialogosConfiguracao
{
    static inline std::function<QString(const QString &titulo)> EscolherPasta;
    static inline std::function<QString(const QString &titulo, const QString &extensao, const QString &filtro)>
        EscolherArquivo;
    static inline std::function<bool(TlstAuxiliar &dlg)> ExecutarPesquisa;
};
// Runs a search dialog through TDialogosConfiguracao::ExecutarPesquisa (a modal run by default).
bool UfraConfig_Pesquisar(TlstAuxiliar &dlg);
QString UfraConfig_EscolherPasta(const QString &titulo);
QString UfraConfig_EscolherArquivo(const QString &titulo, const QString &extensao, const QString &filtro);
