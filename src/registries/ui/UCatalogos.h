// What the small catalogues' screens share: the columns a list shows (and searches), a list
// whose Buscar opens the shared search dialog and moves to the chosen row, a record screen
// whose own checks run before the base's save, the colours as the table stores them, the
// placeholders of a nature's observation and the catalogues' rights groups.
#pragma once

#include "core/ui/PaginasGrade.h"
#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TlstAuxiliar;

// The placeholders a nature of operation's observation may hold; the fiscal note screens
// replace them when they copy the observation into a note.
inline const QStringList CamposObservacaoNatOp{QStringLiteral("@dataAtual")};

// A colour as the table stores it (0x00BBGGRR, red in the low byte) and back.
QColor CorDeColorRef(int colorRef);
int ColorRefDeCor(const QColor &cor);

// A column of a catalogue's list: the field and its caption. The list shows only these, in
// this order, and its search filters on all of them.
struct TColunaCatalogo
{
    QString campo;
    QString titulo;
};

// Gives the dataset's fields the captions of the columns and hides every other field.
void RotularCampos(TDataSet *query, const QList<TColunaCatalogo> &colunas);

// The catalogues' buttons in the rights catalogue, each under its screen's rights group; the
// main window calls it once at start.
void RegistrarDireitosCatalogos();

class TlstCatalogo : public TlstBase
{
    Q_OBJECT
public:
    // Opens the search dialog titled "Busca" over the table; on OK the list moves to the
    // chosen row.
    void BtnLocalizarClick();
    // How the dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The search's SQL: the columns under their captions, each marked for the filter, by key.
    // A list whose columns come from a join gives its own.
    virtual QStringList SQLBusca() const;
    // Makes the row of that key current; false when the list does not hold it.
    bool IrPara(const QVariant &chave);
    // What a list sets on its search dialog before it opens (the open-empty mode).
    virtual void PrepararBusca(TlstAuxiliar &busca) { Q_UNUSED(busca); }

    // A list of a table that grows with the shop reads this many rows when it opens or is
    // filtered, and as many more each time its grid is scrolled to the last row (or up to the
    // row a search found), so that it never waits for every row of a grown shop.
    static constexpr int LinhasPorPagina = 200;
    // Reads `linhas` more rows (the current row stays); false when every row is read, the list
    // is not paged or its row is being edited.
    bool CarregarMais(int linhas = LinhasPorPagina);
    // True while rows past the ones read may exist.
    bool MaisLinhas() const { return m_maisLinhas; }

protected:
    TlstCatalogo(const QString &caption, TDataSet *query, const QString &tabela, const QString &chave,
                 QList<TColunaCatalogo> colunas);
    ~TlstCatalogo() override;
    void FormShow() override;
    void FormClose() override;
    // Makes the list paged (call in the constructor); its order must end in a unique column so
    // that a page read again holds the same rows.
    void Paginar() { m_paginada = true; }
    // Sets the query's limit back to the first page without opening it: called before each
    // open that starts the list afresh (showing, filtering).
    void PrimeiraPagina();
    // After an open: whether a next page may exist.
    void PaginaLida();
    // Called after more rows were read: the grid's columns came afresh with them.
    virtual void LinhasAcrescentadas() {}
    // A paged list reads every row of its filter before it prints, a step of the progress window
    // for each read.
    void LerTodasAsLinhas() override;

    QString m_tabela;
    QString m_chave;
    QList<TColunaCatalogo> m_colunas;
    // The columns the search shows and filters on: the list's own unless a list shows joined
    // columns that its table does not hold.
    QList<TColunaCatalogo> m_colunasBusca;

private:
    void definirLimite(int linhas);
    // The rows the query gives without the list's limit; -1 when the server does not say.
    int contarLinhas() const;
    bool m_paginada = false;
    int m_limite = 0;
    bool m_maisLinhas = false;
    TPaginasGrade m_paginas;
};

class TfchCatalogo : public TfchBase
{
    Q_OBJECT
public:
    // Salvar: the screen's own checks first, then the base's save.
    void Salvar();

protected:
    TfchCatalogo(const QString &caption, TDataSet *query, const QString &chave);
    // The screen's checks and what it writes before the post; false stops the save.
    virtual bool Validar() { return true; }
    // The error box titled with the caption; the focus goes to the field's control.
    bool Recusar(const QString &mensagem, QWidget *controle);
    // The field's text as typed (empty when the field is missing or null).
    QString Valor(const QString &campo) const;
    // On a new row, a column's default where it is still empty (the insert writes every column).
    void Padrao(const QString &campo, const QVariant &valor);
    // The description check of categories and brands: blanks alone count as empty.
    bool ExigirDescricao(const QString &mensagem);
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
