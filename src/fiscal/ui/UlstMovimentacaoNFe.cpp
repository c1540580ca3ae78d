/*
 * Turns a row of filter controls into an SQL condition on a shared movement query, shows the
 * result in a coloured grid and lets the buttons act on the query's current row. The constructor
 * wires the controls, FormCreate fills them while filtering is still off, and FormShow switches
 * filtering on; from then on a changed control closes the query and opens it again. Handlers
 * generally run inside Guard, leave early when there is no row or no right, and put their own
 * writes through ExecutarGravacao. Where the query itself is edited, a snapshot taken beforehand
 * lets it be put back. What may be deleted, converted or cancelled is decided by
 * RegrasListaMovimentacao, not here.
 */
#include "fiscal/ui/UlstMovimentacaoNFe.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/DuplicarNFe.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/UEmissaoNota.h"
#include "fiscal/UEventosNota.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfchBase.h"
#include "stock/UMovimentoEstoque.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTime>

namespace {

// Rows of cancelled or erased notes in red, of emitted ones in green.
class UlstMovimentacaoNFe_Modelo : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;
    // Only the text colour is answered here; other roles, and rows whose situation matches no
    // case, fall through to the base model. The first letter of stMov decides: "C" gives red and
    // "E" dark green, while "M", which the conversion to NFe writes, keeps the normal colour.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && DataSet()) {
            // A query without a stMov column gives no field, and its rows are then drawn in the
            // base colours instead of failing during painting.
            if (const TField *st = DataSet()->FindField(QStringLiteral("stMov"))) {
                // The value is fetched by the row being painted and not through the query's
                // current record, because the grid paints many rows while the handlers depend on
                // the current one.
                const QString s = DataSet()->RowValue(index.row(), st).toString();
                if (s.startsWith(QLatin1Char('C')) || s.startsWith(QLatin1Char('R'))) {
                    return QColor(Qt::red);
                }
                if (s.startsWith(QLatin1Char('E'))) {
                    return QColor(Qt::darkGreen);
                }
            }
        }
        return TDataSetModel::data(index, role);
    }
};

// Creates a button owned by its parent widget. The names passed in are the same strings that
// RegistrarDireitosListaMovimentacao registers, so renaming a button means changing both places.
QPushButton *UlstMovimentacaoNFe_Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setMinimumHeight(29);
    return b;
}

// The comparison is exact and case-sensitive. On an empty list Campo returns an empty string,
// which gives false here.
bool UlstMovimentacaoNFe_NotaEletronica(const QString &tpNota)
{
    return tpNota == QLatin1String("NFe") || tpNota == QLatin1String("NFCe");
}

// Whatever is not NFCe in some mix of cases becomes toNFe, the empty string included. The service
// query relies on this default, since it can run with no current row.
TTipoVendaXML UlstMovimentacaoNFe_TipoVenda(const QString &tpNota)
{
    return tpNota.toUpper() == QLatin1String("NFCE") ? toNFCe : toNFe;
}

// "NFe|*.txt" as a Qt file-dialog filter: "NFe (*.txt)".
QString UlstMovimentacaoNFe_FiltroQt(const QString &filtro)
{
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList r;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        r << partes.at(i) + QStringLiteral(" (") + partes.at(i + 1) + QLatin1Char(')');
    }
    return r.join(QStringLiteral(";;"));
}

} // namespace

void RegistrarDireitosListaMovimentacao()
{
    const QString grupo = QStringLiteral("Movimentação do Estoque");
    const char *const botoes[][2] = {
        {"btnConverterEmNFe", "Conv. em NFe"},
        {"btnNFe", "Gerar NFe"},
        {"btnSituacaoServico", "Situação Serviço"},
        {"BitBtn3", "Copiar Chave"},
        {"BitBtn2", "Cancelar NFe"},
        {"BitBtn4", "Carta Correção"},
        {"btnImportarTxt", "Importar txt"},
        {"cxbDuplicarNFe", "Duplicar NFe"},
        {"btnRomaneio", "Romaneio"},
        {"btnImpCCE", "CCE"},
        {"BtnPrint", "DANFE"},
        {"BtnLocalizar", "Buscar"},
        {"BtnAdd", "Adicionar"},
        {"BtnDelete", "Apagar"},
        {"BtnEdit", "Editar"},
    };
    for (const auto &b : botoes) {
        // The captions contain accented letters and are decoded as UTF-8; the button names are
        // plain ASCII, so Latin-1 is enough for them.
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstMovimentacaoNFe"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
}

TlstMovimentacaoNFe::TlstMovimentacaoNFe()
{
    resize(1100, 600);
    // The base's model is deleted and m_model replaced at once, so the pointer is not left on a
    // dead object. The grid is the parent of the new model and frees it.
    delete m_model;
    m_model = new UlstMovimentacaoNFe_Modelo(nullptr, cxGrid1);
    cxGrid1->setModel(m_model);
    // Without a data module the list has no query. vazia() covers that case, which is why the row
    // handlers call it before reading a field.
    SetZQMestre(DM1 ? DM1->zqMovimentacao : nullptr);
    // The editor hook is copied when the list is built, so binding EditorNota afterwards does not
    // change a list that already exists.
    Ficha = EditorNota;

    // The filter and the note buttons above the grid.
    auto *painel = new QWidget(this);
    auto *g = new QGridLayout(painel);
    dtpInicio = new TDateEditEx(painel);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new TDateEditEx(painel);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    cbTipo = new QComboBox(painel);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbSituacao = new QComboBox(painel);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbNatop = new QComboBox(painel);
    cbNatop->setObjectName(QStringLiteral("cbNatop"));
    g->addWidget(new QLabel(QStringLiteral("Período de:"), painel), 0, 0);
    g->addWidget(dtpInicio, 1, 0);
    g->addWidget(new QLabel(QStringLiteral(" a "), painel), 1, 1);
    g->addWidget(dtpFim, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo"), painel), 0, 3);
    g->addWidget(cbTipo, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Situação"), painel), 0, 4);
    g->addWidget(cbSituacao, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Natureza de Operação"), painel), 0, 5);
    g->addWidget(cbNatop, 1, 5);
    g->setColumnStretch(5, 1);
    auto *linha = new QHBoxLayout;
    btnConverterEmNFe = UlstMovimentacaoNFe_Botao(painel, "btnConverterEmNFe", QStringLiteral("Conv. em NFe"));
    btnNFe = UlstMovimentacaoNFe_Botao(painel, "btnNFe", QStringLiteral("Gerar NFe"));
    btnSituacaoServico = UlstMovimentacaoNFe_Botao(painel, "btnSituacaoServico", QStringLiteral("Situação Serviço"));
    BitBtn3 = UlstMovimentacaoNFe_Botao(painel, "BitBtn3", QStringLiteral("Copiar Chave"));
    BitBtn2 = UlstMovimentacaoNFe_Botao(painel, "BitBtn2", QStringLiteral("Cancelar NFe"));
    BitBtn4 = UlstMovimentacaoNFe_Botao(painel, "BitBtn4", QStringLiteral("Carta Correção"));
    btnImportarTxt = UlstMovimentacaoNFe_Botao(painel, "btnImportarTxt", QStringLiteral("Importar txt"));
    cxbDuplicarNFe = UlstMovimentacaoNFe_Botao(painel, "cxbDuplicarNFe", QStringLiteral("Duplicar NFe"));
    btnRomaneio = UlstMovimentacaoNFe_Botao(painel, "btnRomaneio", QStringLiteral("Romaneio"));
    btnImpCCE = UlstMovimentacaoNFe_Botao(painel, "btnImpCCE", QStringLiteral("CCE"));
    for (QPushButton *b : {btnConverterEmNFe, btnNFe, btnSituacaoServico, BitBtn3, BitBtn2, BitBtn4, btnImportarTxt,
                           cxbDuplicarNFe, btnRomaneio, btnImpCCE}) {
        linha->addWidget(b);
    }
    linha->addStretch(1);
    g->addLayout(linha, 2, 0, 1, 6);
    if (auto *v = qobject_cast<QBoxLayout *>(cxGrid1->parentWidget()->layout())) {
        // Inserting at the grid's own index pushes the grid one place down, which leaves the panel
        // directly above it.
        v->insertWidget(v->indexOf(cxGrid1), painel);
    }
    BtnPrint->setText(QStringLiteral("DANFE"));
    BtnPrint->setToolTip(QStringLiteral("Imprimir DANFE"));

    // The list's own actions in place of the base's grid printout, record screen and delete.
    for (QPushButton *b : {BtnPrint, BtnAdd, BtnEdit, BtnDelete, BtnOk}) {
        // Removes every connection from the button's click to this list, including the base's.
        // Without it one click would run both the base action and the list's own. It has to stay
        // ahead of the connects below, because it would remove those too.
        disconnect(b, &QPushButton::clicked, this, nullptr);
    }
    disconnect(cxGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintDanfeClick(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddNotaClick(); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditNotaClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteNotaClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkNotaClick(); });
    // These four buttons reach the same method by two routes, the click signal and the action set
    // here. A change of handler has to be made in both.
    DefinirAcao(BtnAdd, [this] { BtnAddNotaClick(); });
    DefinirAcao(BtnEdit, [this] { BtnEditNotaClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteNotaClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkNotaClick(); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click lands on the grid and not on the button, so a disabled BtnEdit would not
        // stop it; the right is therefore tested here.
        if (PodeAgir(BtnEdit)) {
            BtnEditNotaClick();
        }
    });
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    connect(btnConverterEmNFe, &QPushButton::clicked, this, [this] { btnConverterEmNFeClick(); });
    connect(btnNFe, &QPushButton::clicked, this, [this] { btnNFeClick(); });
    connect(btnSituacaoServico, &QPushButton::clicked, this, [this] { btnSituacaoServicoClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(btnImportarTxt, &QPushButton::clicked, this, [this] { btnImportarTxtClick(); });
    connect(cxbDuplicarNFe, &QPushButton::clicked, this, [this] { cxbDuplicarNFeClick(); });
    connect(btnRomaneio, &QPushButton::clicked, this, [this] { btnRomaneioClick(); });
    connect(btnImpCCE, &QPushButton::clicked, this, [this] { btnImpCCEClick(); });
    // Any of the five filter controls applies the filter at once (from the first show on).
    for (QComboBox *c : {cbTipo, cbSituacao, cbNatop}) {
        // The signal also fires while FormCreate fills the boxes and sets their positions.
        // m_filtroLigado is still false then, so cbTipoChange ignores those calls.
        connect(c, &QComboBox::currentIndexChanged, this, [this] { cbTipoChange(); });
    }
    for (TDateEditEx *d : {dtpInicio, dtpFim}) {
        connect(d, &QDateEdit::dateChanged, this, [this] { cbTipoChange(); });
    }
}

TlstMovimentacaoNFe::~TlstMovimentacaoNFe() = default;

// Returns a reference, so a missing connection has to be raised as an exception. Code that must
// also work without the data module tests DM1 first, as FormCreate does.
TConexao &TlstMovimentacaoNFe::conexao() const
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("TlstMovimentacaoNFe: \rO módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

void TlstMovimentacaoNFe::FormCreate()
{
    TlstBase::FormCreate();
    BtnPrint->setVisible(true);
    BtnLocalizar->setVisible(true);
    Guard("FormCreate", [this] {
        // Only "E" counts as entries; a different or empty direction is treated as exits for the
        // title, the type list and the natures.
        const QString modo = TipoMovimentoAtual == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("S");
        setWindowTitle(modo == QLatin1String("E") ? QStringLiteral("Lista de ENTRADA no estoque")
                                                  : QStringLiteral("Lista de SAIDA do estoque"));
        const QDate hoje = QDate::currentDate();
        // The period starts as the whole current month, not the days up to today. On 10 February
        // 2024 it runs from 1 to 29 February, since daysInMonth allows for leap years.
        dtpInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
        dtpFim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
        cbTipo->addItems(RegrasListaMovimentacao::TextosTipos(modo));
        int posicao = 0;
        if (DM1) {
            // Despite the key's name, this is the position of cbTipo, written by BtnOkNotaClick.
            posicao = CfgInt(conexao(), Cfg::lstMovimentacao_cbNatop_index);
        }
        // Entries and exits share the stored position but get their type texts separately, so it
        // may not fit this list. With 8 types, a stored 12 falls back to 0, while a stored 7 is
        // still accepted as the last one.
        cbTipo->setCurrentIndex(posicao >= 0 && posicao < cbTipo->count() ? posicao : 0);
        cbSituacao->addItems(RegrasListaMovimentacao::Situacoes());
        cbSituacao->setCurrentIndex(0);
        if (DM1) {
            // The first entry stands for no restriction. The filter code depends on that order: it
            // takes a code from this box only when the index is above 0.
            cbNatop->addItems(ListFromQuery(conexao().Db(), RegrasListaMovimentacao::SqlNaturezas(modo),
                                            QStringLiteral("idNatOp"), false, QStringLiteral("Todos"),
                                            QStringLiteral("descricao")));
        } else {
            cbNatop->addItem(QStringLiteral("- Todos"));
        }
        cbNatop->setCurrentIndex(0);
        btnConverterEmNFe->setVisible(modo == QLatin1String("S"));
    });
}

void TlstMovimentacaoNFe::FormShow()
{
    TlstBase::FormShow();
    // The flag must be set before the call below, which would otherwise return at once and leave
    // the first filter unapplied. Every later showing of the list applies the filter again.
    m_filtroLigado = true;
    cbTipoChange();
}

// --- Filter ------------------------------------------------------------------------------------

void TlstMovimentacaoNFe::cbTipoChange()
{
    // Holds back the signals raised while the controls are being filled, so the query is opened
    // once with the complete filter and not once per control with half of it.
    if (!m_filtroLigado) {
        return;
    }
    Guard("cbTipoChange", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        RegrasListaMovimentacao::TFiltro f;
        f.Modo = TipoMovimentoAtual;
        f.Inicio = dtpInicio->date();
        f.Fim = dtpFim->date();
        // A combo box with nothing selected reports -1, which is passed on as position 0.
        f.Tipo = cbTipo->currentIndex() < 0 ? 0 : cbTipo->currentIndex();
        // Position 0 is the "all" entry and goes into the filter as an empty string. For other
        // positions the code is extracted from the visible text, so the texts must keep the form
        // BracketCode reads.
        f.Situacao = cbSituacao->currentIndex() > 0 ? BracketCode(cbSituacao->currentText()) : QString();
        f.IdNatOp = cbNatop->currentIndex() > 0 ? BracketCode(cbNatop->currentText()) : QString();
        // "m" is the alias the movement table has in the list's query. The search builds the same
        // filter with "mo", so an alias must be changed together with the SQL it belongs to.
        const RegrasListaMovimentacao::TCondicao c = RegrasListaMovimentacao::Condicao(f, QStringLiteral("m"));
        // The order matters: the query is closed before its SQL changes, the parameters are set
        // once the condition that names them is in place, and only then is it opened.
        q->Close();
        // If the condition cannot be added the query stays closed. vazia() then reports true and
        // the row buttons do nothing.
        if (!AddSQLCondition(*q, c.Linhas.join(QStringLiteral(" AND ")), false)) {
            return;
        }
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            q->SetParam(it.key(), it.value());
        }
        q->Open();
    });
}

// --- Current row -------------------------------------------------------------------------------

bool TlstMovimentacaoNFe::vazia() const
{
    const TDataSet *q = ZQMestre();
    return !q || !q->Active() || q->IsEmpty();
}

qint64 TlstMovimentacaoNFe::IdAtual() const
{
    return vazia() ? 0 : ZQMestre()->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
}

// Returns an empty string when there is no current row, so callers can compare the result with a
// note type or situation without a separate test.
QString TlstMovimentacaoNFe::Campo(const char *coluna) const
{
    return vazia() ? QString() : ZQMestre()->FieldByName(QString::fromLatin1(coluna))->AsString();
}

bool TlstMovimentacaoNFe::EditarNota(qint64 idMovimentacao)
{
    irPara(idMovimentacao);
    // irPara does not report whether it found the note. If the filter hides it, the query is left
    // on some other row, and comparing the ids keeps that row from being opened in its place.
    if (vazia() || IdAtual() != idMovimentacao) {
        return false;
    }
    BtnEditNotaClick();
    return true;
}

// Walks the query from the first row and stops on the match, which becomes the current row. It
// sees only the rows loaded under the present filter; without a match the walk runs to the end, so
// a caller that needs certainty must compare IdAtual afterwards.
void TlstMovimentacaoNFe::irPara(qint64 idMovimentacao)
{
    TDataSet *q = ZQMestre();
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == idMovimentacao) {
            return;
        }
    }
}

int TlstMovimentacaoNFe::ProximoNumeroNF()
{
    // The numbering is the one in the current row's idAidf; with no row, 0 is passed instead.
    return RegrasListaMovimentacao::ProximoNumeroNF(
        conexao(), vazia() ? 0 : ZQMestre()->FieldByName(QStringLiteral("idAidf"))->AsInteger());
}

// --- Adding, editing, deleting -------------------------------------------------------------------

void TlstMovimentacaoNFe::BtnAddNotaClick()
{
    Guard("BtnAddClick", [this] {
        if (!Atualizavel(ZQMestre()) || !PodeAgir(BtnAdd)) {
            ShowMessageBox(QStringLiteral("Não é possivel inserir registros"), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        // The type filter also decides what is added. With NFVC selected the paper note's own
        // screen opens on the connection, and the list is read again afterwards; other types go
        // through the base with the editor in Ficha.
        if (cbTipo->currentIndex() == RegrasListaMovimentacao::PosicaoNFVC) {
            if (!NotaModelo2) {
                return;
            }
            NotaModelo2(this, conexao());
            ZQMestre()->Refresh();
            return;
        }
        // With no editor bound the base method is not called, so no row is appended that nobody
        // could fill in.
        if (!Ficha) {
            return;
        }
        TlstBase::BtnAddClick();
    });
}

void TlstMovimentacaoNFe::BtnEditNotaClick()
{
    if (!Ficha) {
        return;
    }
    TlstBase::BtnEditClick();
}

void TlstMovimentacaoNFe::BtnDeleteNotaClick()
{
    Guard("BtnDeleteClick", [this] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnDelete)) {
            ShowMessageBox(QStringLiteral("Não é possivel Apagar registros"), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        const QModelIndex atual = cxGrid1->currentIndex();
        // Grid rows count from 0 and RecNo from 1, so grid row 4 is record 5. The query is moved
        // to the highlighted row before the checks below, which read the query and must judge the
        // note the user sees selected.
        if (q->Active() && atual.isValid() && atual.row() + 1 != q->RecNo()) {
            q->SetRecNo(atual.row() + 1);
        }
        if (vazia()) {
            ShowMessageBox(QStringLiteral("A tabela não possui registros."), QStringLiteral("Aviso"), MsgFlags::Error);
            return;
        }
        // A first test on the values already loaded, made before the user is asked.
        // PodeApagarNoBanco repeats the decision inside the transaction, because the stored note
        // may have changed since the list was read.
        if (!RegrasListaMovimentacao::PodeApagar(Campo("tpNota"), Campo("chaveNFe"), Campo("stMov"))) {
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), QStringLiteral("Apagar registro"),
                           MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        const qint64 id = IdAtual();
        TConexao &c = conexao();
        // The coupons are released in the delete's own transaction, before the references go
        // with the movement: a delete that fails or is undone releases nothing.
        const TDataSet::TSnapshot antes = q->Snapshot();
        // The first function does the work and says by its result whether to keep it; the second
        // puts the query's rows back from the snapshot. The snapshot and the connection are
        // captured by reference, so neither function may outlive this call.
        ExecutarGravacao(
            &c,
            [this, q, id, &c] {
                // A database error is shown and turned into false, so it ends in the same way as a
                // refusal by PodeApagarNoBanco.
                try {
                    if (!RegrasListaMovimentacao::PodeApagarNoBanco(c, id)) {
                        return false;
                    }
                    RegrasListaMovimentacao::LiberarCuponsEnglobados(c, id);
                    q->Delete();
                    q->Refresh();
                    return true;
                } catch (const Exception &e) {
                    ShowMessageBox(e.message(), QStringLiteral("Apagar registro"), MsgFlags::Error);
                    return false;
                }
            },
            [q, &antes] { q->Restore(antes); }, true);
    });
}

void TlstMovimentacaoNFe::BtnOkNotaClick()
{
    Guard("BtnOkClick", [this] {
        if (!PodeAgir(BtnOk)) {
            return;
        }
        // The type list's position for the next opening, entries and exits alike.
        try {
            // Remembering the position is a convenience, so a failure to store it is swallowed and
            // the list still closes.
            SetCfgInt(conexao(), Cfg::lstMovimentacao_cbNatop_index, cbTipo->currentIndex(), true);
        } catch (const std::exception &) {
        }
        Fechar();
    });
}

// --- Search ------------------------------------------------------------------------------------

void TlstMovimentacaoNFe::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        if (!DM1 || !PodeAgir(BtnLocalizar)) {
            return;
        }
        // The search takes the same period, type, situation and nature as the list. This matters
        // at the end, when irPara can reach only rows that the list has loaded.
        RegrasListaMovimentacao::TFiltro f;
        f.Modo = TipoMovimentoAtual;
        f.Inicio = dtpInicio->date();
        f.Fim = dtpFim->date();
        f.Tipo = cbTipo->currentIndex() < 0 ? 0 : cbTipo->currentIndex();
        f.Situacao = cbSituacao->currentIndex() > 0 ? BracketCode(cbSituacao->currentText()) : QString();
        f.IdNatOp = cbNatop->currentIndex() > 0 ? BracketCode(cbNatop->currentText()) : QString();
        const RegrasListaMovimentacao::TCondicao c = RegrasListaMovimentacao::Condicao(f, QStringLiteral("mo"));
        TlstAuxiliar busca(this, conexao());
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(RegrasListaMovimentacao::SqlBusca(c));
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            busca.zrqAuxiliar->SetParam(it.key(), it.value());
        }
        // The result query belongs to the dialog, which lives until the end of this function. The
        // chosen id therefore has to be read before leaving it.
        TDataSet *r = busca.zrqAuxiliar;
        const int ok = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        // Accepting the dialog is not enough: a search that was not run or found nothing has no ID
        // to read.
        if (ok != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        irPara(r->FieldByName(QStringLiteral("ID"))->AsInt64());
        cxGrid1->setFocus();
    });
}

// --- Conversion and duplicate --------------------------------------------------------------------

void TlstMovimentacaoNFe::btnConverterEmNFeClick()
{
    Guard("btnConverterEmNFeClick", [this] {
        if (vazia() || !PodeAgir(btnConverterEmNFe)) {
            return;
        }
        // An early answer from the row as loaded, which spares the user a question that could only
        // end in a refusal.
        if (Campo("tpNota") != QLatin1String("VB")) {
            ShowMessageBox(QStringLiteral("O registro não pode ser convertido em NFe"), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja converte o registro em NFe?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
        TDataSet *q = ZQMestre();
        TConexao &c = conexao();
        const qint64 id = IdAtual();
        // What the row shows may be old: the stored row, locked, decides; the edit, its post and
        // the commit are one step.
        const TDataSet::TSnapshot antes = q->Snapshot();
        ExecutarGravacao(
            &c,
            [this, q, id, &c] {
                // This check has to run inside the unit of work, so that the lock lasts until the
                // change is committed. The refusal message appears a second time because another
                // workstation may have changed the note after the first test.
                if (!RegrasListaMovimentacao::ConvertivelEmNFe(c, id)) {
                    ShowMessageBox(QStringLiteral("O registro não pode ser convertido em NFe"), windowTitle(),
                                   MsgFlags::Information);
                    return false;
                }
                q->Edit();
                q->FieldByName(QStringLiteral("tpNota"))->SetAsString(QStringLiteral("NFe"));
                q->FieldByName(QStringLiteral("stMov"))->SetAsString(QStringLiteral("M"));
                q->Post();
                return true;
            },
            [q, &antes] { q->Restore(antes); }, true);
    });
}

void TlstMovimentacaoNFe::cxbDuplicarNFeClick()
{
    Guard("cxbDuplicarNFeClick", [this] {
        if (vazia() || !PodeAgir(cxbDuplicarNFe)) {
            return;
        }
        const QString tpNota = Campo("tpNota");
        // Only NFe can be duplicated; an NFCe is turned away here although other buttons treat
        // both types alike.
        if (tpNota != QLatin1String("NFe")) {
            ShowMessageBox(QStringLiteral("Nota não é uma NFe."), windowTitle(), MsgFlags::Information);
            return;
        }
        const TDuplicacaoNFe d = DuplicarNFe(conexao(), IdAtual(), tpNota, TipoMovimentoAtual);
        // Only a copy that is not inverted is looked for in this list. The query has to be read
        // again first, because the copy was written through the connection and not through the
        // query.
        if (d.Duplicada && !d.Invertida) {
            // The copy is the list's last row.
            TDataSet *q = ZQMestre();
            q->Refresh();
            q->Last();
        }
    });
}

// --- Cancellation and release of grouped coupons --------------------------------------------------

void TlstMovimentacaoNFe::liberarCupons(qint64 idMovimentacao)
{
    TConexao &c = conexao();
    // The query is not edited here, so unlike the delete there is no snapshot and nothing to put
    // back if the step fails.
    ExecutarGravacao(
        &c,
        [&c, idMovimentacao] {
            RegrasListaMovimentacao::LiberarCuponsEnglobados(c, idMovimentacao);
            return true;
        },
        [] {}, true);
}

void TlstMovimentacaoNFe::BitBtn2Click()
{
    Guard("BitBtn2Click", [this] {
        if (vazia() || !PodeAgir(BitBtn2) || !UlstMovimentacaoNFe_NotaEletronica(Campo("tpNota"))) {
            return;
        }
        // A note already in situation "C" does not reach the cancel dialog again. The only thing
        // left to do for it is to cancel accounts still open, and both branches return.
        if (Campo("stMov") == QLatin1String("C")) {
            // A note cancelled at the authority whose accounts could not be cancelled then.
            const qint64 id = IdAtual();
            if (EventosNota::TemContasAbertas(conexao(), id)) {
                if (ShowMessageBox(QStringLiteral("A NFe/NFCe já foi cancelada, mas ainda tem contas em aberto.\r"
                                                  "Deseja cancelar as contas agora?"),
                                   windowTitle(), MsgFlags::Question) == MsgResult::Yes) {
                    EventosNota::TAmbiente a;
                    a.Titulo = windowTitle();
                    EventosNota::CancelarContas(conexao(), id, a);
                }
                return;
            }
            ShowMessageBox(QStringLiteral("A NFe/NFCe já foi cancelada."), windowTitle(), MsgFlags::Information);
            return;
        }
        const int limite = CfgInt(conexao(), Cfg::InfoGeral_PrasoCancelamento);
        TDataSet *q = ZQMestre();
        QTime hora = q->FieldByName(QStringLiteral("hrEmissao"))->Value().toTime();
        if (!hora.isValid()) {
            // A note without an emission time counts from midnight, which makes it look older, not
            // younger. Emitted on the 10th with no time and cancelled that day at 15:00, it counts
            // as 15 hours old, so the limit can come early but not late.
            hora = QTime(0, 0);
        }
        const QDateTime emissao(q->FieldByName(QStringLiteral("dtEmissao"))->AsDate(), hora);
        const qint64 horas = RegrasListaMovimentacao::HorasDesdeEmissao(emissao, QDateTime::currentDateTime());
        // An expired limit ends here with a message, the middle case goes on only if the user
        // accepts the fine, and the free case goes straight to the dialog.
        switch (RegrasListaMovimentacao::PrazoCancelamento(horas, limite)) {
        case RegrasListaMovimentacao::TPrazoCancelamento::Vencido:
            ShowMessageBox(RegrasListaMovimentacao::MensagemPrazoVencido(limite), windowTitle(), MsgFlags::Information);
            return;
        case RegrasListaMovimentacao::TPrazoCancelamento::Pergunta:
            if (ShowMessageBox(RegrasListaMovimentacao::PerguntaMulta(), windowTitle(), MsgFlags::Question) !=
                MsgResult::Yes) {
                return;
            }
            break;
        case RegrasListaMovimentacao::TPrazoCancelamento::Livre:
            break;
        }
        if (!CancelarNota) {
            return;
        }
        // The id is read before the dialog opens, so the coupons released afterwards belong to the
        // note that was cancelled, wherever the query's current row ends up.
        const qint64 id = IdAtual();
        if (CancelarNota(this, id)) {
            // Coupons are released only after the dialog reports a committed cancellation.
            // Releasing them earlier would free coupons that a still valid note groups.
            liberarCupons(id);
            q->Refresh();
        }
    });
}

// --- Printing ----------------------------------------------------------------------------------

void TlstMovimentacaoNFe::BtnPrintDanfeClick()
{
    Guard("BtnPrintClick", [this] {
        if (vazia() || !PodeAgir(BtnPrint)) {
            return;
        }
        const QString tpNota = Campo("tpNota");
        if (!UlstMovimentacaoNFe_NotaEletronica(tpNota)) {
            return;
        }
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(UlstMovimentacaoNFe_TipoVenda(tpNota), conexao(), toEmissao);
        if (!e) {
            return;
        }
        // A note that could not be loaded leaves no other note behind to be printed in its place:
        // the printout then asks for the file.
        if (e->CarregarPelaChave(txNFe, Campo("chaveNFe"), QString()).HasError) {
            e->GetACBrNFe()->NotasFiscais.clear();
        }
        e->Imprimir();
    });
}

void TlstMovimentacaoNFe::btnImpCCEClick()
{
    Guard("btnImpCCEClick", [this] {
        if (vazia() || !PodeAgir(btnImpCCE)) {
            return;
        }
        const QString tpNota = Campo("tpNota");
        if (!UlstMovimentacaoNFe_NotaEletronica(tpNota)) {
            return;
        }
        // The row carries the number of its correction letter, and 0 means there is none. The same
        // number, as text, selects the letter to load below: 2 asks for letter "2".
        const int numCCe = ZQMestre()->FieldByName(QStringLiteral("numCCe"))->AsInteger();
        if (numCCe == 0) {
            ShowMessageBox(QStringLiteral("NFe não tem carta de correção."), windowTitle(), MsgFlags::Error);
            return;
        }
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(UlstMovimentacaoNFe_TipoVenda(tpNota), conexao(), toEmissao);
        if (!e) {
            return;
        }
        const QString chave = Campo("chaveNFe");
        if (e->CarregarPelaChave(txNFe, chave, QString()).HasError) {
            // The note and the letter are loaded separately, and whichever fails has its list
            // cleared. Otherwise a note or event left in the emitter by an earlier printout could
            // appear on this one.
            e->GetACBrNFe()->NotasFiscais.clear();
        }
        if (e->CarregarPelaChave(txCCe, chave, QString::number(numCCe)).HasError) {
            e->GetACBrNFe()->Eventos.clear();
        }
        e->ImprimirCCE();
    });
}

void TlstMovimentacaoNFe::btnRomaneioClick()
{
    Guard("btnRomaneioClick", [this] {
        if (vazia() || !PodeAgir(btnRomaneio)) {
            return;
        }
        // The direction comes from the row's own modoMov and not from the list's
        // TipoMovimentoAtual.
        ImprimirRomaneio(IdAtual(), Campo("modoMov"));
    });
}

void TlstMovimentacaoNFe::BitBtn4Click()
{
    Guard("BitBtn4Click", [this] {
        if (vazia() || !PodeAgir(BitBtn4) || Campo("tpNota") != QLatin1String("NFe") || !CartaCorrecao) {
            return;
        }
        // The id is kept because reading the list again may change the current row; irPara then
        // returns to the note the letter was opened for.
        const qint64 id = IdAtual();
        CartaCorrecao(this, id);
        ZQMestre()->Refresh();
        irPara(id);
    });
}

// --- Service, key, emission, import --------------------------------------------------------------

void TlstMovimentacaoNFe::btnSituacaoServicoClick()
{
    Guard("btnSituacaoServicoClick", [this] {
        // An empty list is accepted here, since the state of the service does not depend on a
        // note. The current row only chooses between NFe and NFCe, with NFe when there is none.
        if (!PodeAgir(btnSituacaoServico)) {
            return;
        }
        TEmissorNFe *e =
            TEmissorNFeFactory::GetEmissorNFe(UlstMovimentacaoNFe_TipoVenda(Campo("tpNota")), conexao(), toEmissao);
        if (!e) {
            return;
        }
        const TReturnBoolean r = e->ConsultaServico();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        } else if (r.Value) {
            ShowMessageBox(QStringLiteral("Serviço em Operação"), windowTitle(), MsgFlags::Information);
        }
    });
}

void TlstMovimentacaoNFe::BitBtn3Click()
{
    Guard("BitBtn3Click", [this] {
        if (vazia() || !PodeAgir(BitBtn3)) {
            return;
        }
        QGuiApplication::clipboard()->setText(Campo("chaveNFe"));
    });
}

void TlstMovimentacaoNFe::btnNFeClick()
{
    Guard("btnNFeClick", [this] {
        if (vazia() || !PodeAgir(btnNFe)) {
            return;
        }
        // A bound hook replaces everything below, including the check for a pending edit, the wait
        // cursor and the rereading of the list, so it has to see to these itself.
        if (EmitirNota) {
            EmitirNota(*this);
            return;
        }
        TDataSet *q = ZQMestre();
        // The editor's pending row would write its old number and situation over the emission.
        if (q->State() != TDataSetState::dsBrowse) {
            ShowMessageBox(QStringLiteral("A nota está em edição. Salve-a ou cancele-a antes de emiti-la."),
                           windowTitle(), MsgFlags::Information);
            return;
        }
        const qint64 id = IdAtual();
        EmissaoNota::TAmbiente ambiente;
        ambiente.Titulo = windowTitle();
        // Override cursors are stacked, so this one needs exactly one restore on each way out.
        // That is why the failure path catches, restores and rethrows.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            EmissaoNota::Emitir(conexao(), id, ambiente);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            // The list is read again after a failure too, since the emission may have stored a
            // number or situation before it stopped. The rethrow then hands the original error to
            // Guard.
            q->Refresh();
            irPara(id);
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        q->Refresh();
        irPara(id);
    });
}

void TlstMovimentacaoNFe::btnImportarTxtClick()
{
    Guard("btnImportarTxtClick", [this] {
        if (!PodeAgir(btnImportarTxt) || !ImportarTxt) {
            return;
        }
        const QString titulo = QStringLiteral("Arquivo NFe");
        const QString filtro = QStringLiteral("NFe|*.txt");
        // The hook receives the filter in its "NFe|*.txt" form, while the Qt dialog needs it
        // converted. Either way an empty name means that no file was chosen.
        const QString arquivo = EscolherArquivo ? EscolherArquivo(this, titulo, filtro)
                                                : QFileDialog::getOpenFileName(this, titulo, QString(),
                                                                               UlstMovimentacaoNFe_FiltroQt(filtro));
        if (arquivo.isEmpty()) {
            return;
        }
        TConexao &c = conexao();
        // Declared outside the step so that its message can still be shown once the unit of work
        // has ended.
        TReturnBoolean r;
        // What the importer wrote is kept only when it succeeded.
        const bool gravado = ExecutarGravacao(
            &c,
            [&r, &c, &arquivo, this] {
                // The importer must not commit by itself: a false result here can only undo what
                // is still in the open transaction.
                r = ImportarTxt(c, arquivo);
                if (r.HasError) {
                    ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Warning);
                    return false;
                }
                return true;
            },
            [] {}, true);
        // The success message waits until the write has been kept, so it does not announce notes
        // that were then rolled back. The failure message was already shown inside the step.
        if (gravado) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Information);
            ZQMestre()->Refresh();
        }
    });
}
