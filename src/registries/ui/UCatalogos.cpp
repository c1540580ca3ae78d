/*
 * Gives the small catalogue screens their common list and record behaviour. A paged list works by
 * rewriting the LIMIT line of its shared query: definirLimite sets it, the query is opened, and
 * PaginaLida judges from the row count whether more rows may exist. Scrolling, searching and
 * printing all go through CarregarMais, which reads the list again with a larger limit. On the
 * record side, Salvar stands in for the base's Ok handler so that Validar can refuse before the
 * base saves.
 */
#include "registries/ui/UCatalogos.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/UUserControl.h"

#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

namespace {

// The shared queries' eight lines; a paged list adds its limit as one line after them.
constexpr int UCatalogos_LinhasSQL = 8;

} // namespace

QColor CorDeColorRef(int colorRef)
{
    return ColorFromBGR(colorRef);
}

// The inverse of CorDeColorRef. Red 16, green 32, blue 48 give 16 + 32 * 256 + 48 * 65536 =
// 3153936, or 0x302010. The alpha is dropped.
int ColorRefDeCor(const QColor &cor)
{
    return cor.red() | (cor.green() << 8) | (cor.blue() << 16);
}

void RotularCampos(TDataSet *query, const QList<TColunaCatalogo> &colunas)
{
    if (!query) {
        return;
    }
    for (int i = 0; i < query->FieldCount(); ++i) {
        TField *f = query->Fields(i);
        // Hidden first and shown again only on a match, so a field that no column names stays out
        // of the grid. Names match whatever their case.
        f->Visible = false;
        for (const TColunaCatalogo &c : colunas) {
            if (c.campo.compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(c.titulo);
                f->Visible = true;
            }
        }
    }
}

// Each of the ten screen pairs gives five entries, four list buttons and the record's Ok; with the
// extra AIDF button below that makes 51.
void RegistrarDireitosCatalogos()
{
    struct Tela
    {
        const char *lista;
        const char *grupoLista;
        const char *ficha;
        const char *grupoFicha;
    };
    const Tela telas[] = {
        {"lstNaturezaOperacao", "Naturezas de Operação", "fchNaturezaOperacao", "Naturezas de Operação"},
        {"lstMaquinetaPOS", "Maquineta", "fchMaquinetaPOS", "Maquineta"},
        {"lstClassificacao", "Classificações", "fchClassificacao", "Classificações"},
        {"lstCategorias", "Lista de Categorias", "fchCategorias", "Ficha Categorias"},
        {"lstMarcas", "Lista de Marcas", "fchMarcas", "Ficha de Marcas"},
        {"lstTipoPg", "Formas de Pgto.", "fchTipoPg", "Formas de Pgto."},
        {"lstAIDF", "AIDFs", "fchAIDF", "AIDFs"},
        {"lstCFOP", "Lista de CFOPs", "fchCFOP", "Ficha CFOP"},
        {"lstNCM", "Lista de NCMs", "fchNCM", "Ficha de NCM"},
        {"lstGrupoProdutos", "Lista Grupo de Produtos", "fchGrupoProdutos", "Ficha Grupo de Produtos"},
    };
    const char *const botoesLista[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"BtnLocalizar", "Buscar"}};
    for (const Tela &t : telas) {
        for (const auto &b : botoesLista) {
            // The identifiers are plain ASCII, but the captions hold accents stored as UTF-8;
            // fromLatin1 would garble them.
            TUserControl::RegistrarDireitoExtra({QString::fromLatin1(t.lista), QString::fromLatin1(b[0]),
                                                 QString::fromUtf8(b[1]), QString::fromUtf8(t.grupoLista)});
        }
        TUserControl::RegistrarDireitoExtra({QString::fromLatin1(t.ficha), QStringLiteral("BtnOk"),
                                             QStringLiteral("Salvar"), QString::fromUtf8(t.grupoFicha)});
    }
    TUserControl::RegistrarDireitoExtra({QStringLiteral("lstAIDF"), QStringLiteral("BtnInutilizar"),
                                         QStringLiteral("Inutilizar Sequência"), QStringLiteral("AIDFs")});
}

// --- List --------------------------------------------------------------------------------------

TlstCatalogo::TlstCatalogo(const QString &caption, TDataSet *query, const QString &tabela, const QString &chave,
                           QList<TColunaCatalogo> colunas)
    : m_tabela(tabela), m_chave(chave), m_colunas(std::move(colunas)), m_colunasBusca(m_colunas)
{
    // The search columns are copied from m_colunas and not from the parameter, which has been
    // moved from by then. This relies on m_colunas being declared before m_colunasBusca.
    setWindowTitle(caption);
    SetZQMestre(query);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstCatalogo::BtnLocalizarClick);
    // The grid asks the first function whether rows remain and calls the second to read them, one
    // default page of 200 at a time.
    m_paginas.Ligar(
        cxGrid1, [this] { return m_maisLinhas; }, [this] { Guard("CarregarMais", [this] { CarregarMais(); }); });
}

TlstCatalogo::~TlstCatalogo() = default;

void TlstCatalogo::FormShow()
{
    TlstBase::FormShow();
    if (TDataSet *q = ZQMestre()) {
        // A shared query that is already open is shown as it stands, without a limit being set or
        // the page state being worked out.
        if (!q->Active()) {
            PrimeiraPagina();
            q->Open();
            PaginaLida();
        }
        RotularCampos(q, m_colunas);
        SetZQMestre(q); // the grid's columns again, now with their captions
    }
}

void TlstCatalogo::FormClose()
{
    TlstBase::FormClose();
    // The shared query goes back without the list's limit: another screen reads it whole.
    if (m_paginada && ZQMestre()) {
        definirLimite(0);
    }
}

// Rebuilds the SQL from its first eight lines, so an old limit is replaced and never stacked:
// going from 200 to 400 swaps the ninth line. Zero removes it. A query with fewer than eight lines
// is left alone, and m_limite with it.
void TlstCatalogo::definirLimite(int linhas)
{
    TDataSet *q = ZQMestre();
    if (!q || q->SQL().size() < UCatalogos_LinhasSQL) {
        return;
    }
    QStringList linhasSQL = q->SQL().mid(0, UCatalogos_LinhasSQL);
    if (linhas > 0) {
        linhasSQL << QStringLiteral("LIMIT ") + QString::number(linhas);
    }
    m_limite = linhas;
    // The SQL is set only when it differs, so asking for the limit already in place does not
    // disturb the query.
    if (linhasSQL != q->SQL()) {
        q->SetSQL(linhasSQL);
    }
}

void TlstCatalogo::PrimeiraPagina()
{
    if (m_paginada) {
        definirLimite(LinhasPorPagina);
    }
}

// A full page is the only hint that more may follow. With exactly 200 rows and a limit of 200 this
// says true; the next read, limited to 400, brings 200 and says false.
void TlstCatalogo::PaginaLida()
{
    const TDataSet *q = ZQMestre();
    m_maisLinhas = m_paginada && m_limite > 0 && q && q->Active() && q->RecordCount() >= m_limite;
}

bool TlstCatalogo::CarregarMais(int linhas)
{
    TDataSet *q = ZQMestre();
    // Reading more means opening the query again, so it is refused while a row is being edited or
    // inserted.
    if (!m_maisLinhas || !q || !q->Active() || q->State() == TDataSetState::dsEdit ||
        q->State() == TDataSetState::dsInsert) {
        return false;
    }
    // The rows read again with the next page: the order ends in a unique column, so the rows
    // already shown come back in their places.
    return m_paginas.Ler(*q, [&] {
        // At least one row more, so that the limit grows even when a caller passes zero.
        definirLimite(m_limite + std::max(linhas, 1));
        q->Open();
        PaginaLida();
        LinhasAcrescentadas();
    });
}

// Counts through a separate dataset, so the list's own rows and position are not touched. The
// first eight lines become a subquery, which leaves the limit out, and the list's parameters are
// copied so that the same filter is counted.
int TlstCatalogo::contarLinhas() const
{
    const TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || q->SQL().size() < UCatalogos_LinhasSQL) {
        return -1;
    }
    TDataSet contagem(q->Connection());
    contagem.ReadOnly = true;
    contagem.SetSQL(QStringList{QStringLiteral("SELECT COUNT(*) AS qtde FROM (")} +
                    q->SQL().mid(0, UCatalogos_LinhasSQL) + QStringList{QStringLiteral(") AS lista")});
    for (const QString &nome : q->ParamNames()) {
        contagem.SetParam(nome, q->Param(nome));
    }
    try {
        contagem.Open();
    } catch (const Exception &) {
        return -1; // the progress then counts the reads alone
    }
    return contagem.IsEmpty() ? -1 : contagem.FieldByName(QStringLiteral("qtde"))->AsInteger();
}

// Returns at once when no more rows may exist, so an edit in progress stops the printing only if
// the list would have to be read again.
void TlstCatalogo::LerTodasAsLinhas()
{
    TDataSet *q = ZQMestre();
    if (!m_maisLinhas || !q || !q->Active()) {
        return;
    }
    if (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert) {
        throw Exception(QStringLiteral("Salve ou cancele o registro em edição antes de imprimir a lista: a lista "
                                       "impressa traz todos os registros do filtro."));
    }
    // As many rows more each time as are read: the rest of a grown shop's list in a few reads.
    const int total = contarLinhas();
    int leituras = 1;
    // Works out the steps by the same doubling as the loop below. With 200 rows read of 1500, it
    // passes 400 and 800 and stops before 1600, giving three reads. An unknown total leaves one
    // step, and the 64-bit count keeps the doubling from overflowing.
    for (qint64 lidas = std::max(1, q->RecordCount()); total > 0 && lidas * 2 < total; lidas *= 2) {
        ++leituras;
    }
    const auto detalhe = [&] {
        return total > 0 ? QStringLiteral("%1 de %2 registros").arg(q->RecordCount()).arg(total)
                         : QStringLiteral("%1 registros").arg(q->RecordCount());
    };
    // Its destructor closes the progress window on every way out, including an exception thrown by
    // a read.
    struct UCatalogos_Progresso
    {
        ~UCatalogos_Progresso() { HideProgress(); }
    } progresso;
    ShowProgress(windowTitle(), QStringLiteral("Lendo os registros da lista para a impressão"), detalhe(), leituras);
    while (m_maisLinhas) {
        const int antes = q->RecordCount();
        // A read that is refused or adds no rows ends the loop, which could otherwise go on
        // forever while m_maisLinhas stays true.
        if (!CarregarMais(std::max(antes, int(LinhasPorPagina))) || q->RecordCount() <= antes) {
            break;
        }
        ShowProgress(QString(), QString(), detalhe(), 0);
        StepProgress();
    }
}

// Columns a and b captioned A and B on table t give SELECT a AS A, b AS B, FROM t, WHERE (a LIKE
// '%%' OR b LIKE '%%') and ORDER BY the key, with every name quoted.
QStringList TlstCatalogo::SQLBusca() const
{
    QStringList campos;
    QStringList marcas;
    for (const TColunaCatalogo &c : m_colunasBusca) {
        campos << QuoteIdentifier(c.campo) + QStringLiteral(" AS ") + QuoteIdentifier(c.titulo);
        marcas << QuoteIdentifier(c.campo) + QStringLiteral(" LIKE '%%'");
    }
    return {QStringLiteral("SELECT ") + campos.join(QStringLiteral(", ")),
            QStringLiteral("FROM ") + QuoteIdentifier(m_tabela),
            QStringLiteral("WHERE (") + marcas.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
            QStringLiteral("ORDER BY ") + QuoteIdentifier(m_chave)};
}

bool TlstCatalogo::IrPara(const QVariant &chave)
{
    TDataSet *q = ZQMestre();
    const TField *f = q && q->Active() ? q->FindField(m_chave) : nullptr;
    if (!f || chave.isNull()) {
        return false;
    }
    // A row past the pages read is read up to, as many rows more each time as are read, so a
    // row far down costs a few reads and not one per page.
    while (!IrParaLinha(*q, f, chave.toString(), cxGrid1)) {
        if (!CarregarMais(q->RecordCount())) {
            return false;
        }
    }
    return true;
}

void TlstCatalogo::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || m_colunasBusca.isEmpty()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(SQLBusca());
        // Called after the SQL is set, so an override finds the search already prepared.
        PrepararBusca(busca);
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        // The result's fields carry captions, not field names, so the key is found by the first
        // search column's caption. That column must therefore be the one m_chave names.
        const TField *id = busca.zrqAuxiliar->FindField(m_colunasBusca.first().titulo);
        if (id && IrPara(id->Value())) {
            cxGrid1->setFocus(Qt::OtherFocusReason);
        }
    });
}

// --- Record ------------------------------------------------------------------------------------

TfchCatalogo::TfchCatalogo(const QString &caption, TDataSet *query, const QString &chave)
{
    setWindowTitle(caption);
    SetZQMestre(query, chave);
    // The base has already tied the button to its own save. Left connected, it would save without
    // waiting for Validar.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchCatalogo::Salvar);
}

void TfchCatalogo::Salvar()
{
    // Stays false unless the checks pass, so an early return or a refusal never reaches the base's
    // save.
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        if (!Atualizavel(ZQMestre()) || !PodeAgir(BtnOk)) {
            return;
        }
        // Leaving the control being typed in writes it into the row.
        BtnOk->setFocus(Qt::OtherFocusReason);
        const TDataSetState s = ZQMestre()->State();
        // Validar may write to the row, so it runs only in edit or insert; in any other state the
        // base's save is called directly.
        valido = s != TDataSetState::dsEdit && s != TDataSetState::dsInsert ? true : Validar();
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}

// The result is always false, so that a check can refuse with a single return. The control may be
// null, as when ExigirDescricao finds no edtDescricao.
bool TfchCatalogo::Recusar(const QString &mensagem, QWidget *controle)
{
    ShowMessageBox(mensagem, windowTitle(), MsgFlags::Error);
    if (controle) {
        controle->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

// The text is not trimmed, so callers that treat blanks as empty trim it themselves.
QString TfchCatalogo::Valor(const QString &campo) const
{
    const TField *f = ZQMestre() ? ZQMestre()->FindField(campo) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Does nothing outside an insert, and a field that already has a value keeps it, so an existing
// record is never given defaults.
void TfchCatalogo::Padrao(const QString &campo, const QVariant &valor)
{
    TDataSet *q = ZQMestre();
    if (!q || q->State() != TDataSetState::dsInsert) {
        return;
    }
    if (TField *f = q->FindField(campo); f && f->IsNull()) {
        f->SetValue(valor);
    }
}

bool TfchCatalogo::ExigirDescricao(const QString &mensagem)
{
    if (Valor(QStringLiteral("descricao")).trimmed().isEmpty()) {
        return Recusar(mensagem, findChild<QWidget *>(QStringLiteral("edtDescricao")));
    }
    return true;
}

bool TfchCatalogo::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter saves from anywhere except memos and these combo boxes, where the key is left to the
    // base handler.
    if (enter && focused && !FocoEm(focused, {"TDBMemoEx", "TComboBoxEx2"}) && !FocoEmMemo(focused)) {
        Salvar();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
