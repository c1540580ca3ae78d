/*
 * Lists the manifests of a period and a situation and runs emission, cancellation, closing,
 * printing and e-mail on the current one. The constructor wires the buttons, FormCreate fills the
 * filters without firing them and FormShow opens the query through cbSituacaoChange. The handlers
 * share the cursor of ZQMestre(), so vazia() has to be asked before Campo or Id reads a row. After
 * emission, cancellation or closing, Reler refreshes the list and goes back to the same manifest.
 * The fiscal rules are left to EmissaoManifesto and the emitters.
 */
#include "fiscal/ui/UlstManifesto.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UValidadores.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/UEmissaoManifesto.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "fiscal/ui/UfchManifesto.h"
#include "fiscal/ui/UfrmCancelaMDFe.h"
#include "fiscal/ui/UfrmEncerraMDFe.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Emitted in blue, closed in green, cancelled (and any "R...") in red.
class UlstManifesto_Aparencia : public QStyledItemDelegate
{
public:
    UlstManifesto_Aparencia(QObject *parent, TDataSet *query) : QStyledItemDelegate(parent), m_query(query) {}

protected:
    // Each cell asks for the situation of its own row, so the whole line takes one colour; the
    // grid row is used as the record number. The guards cover paints that arrive while the dataset
    // is gone, closed or already shorter than the grid.
    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        if (!m_query || !m_query->Active() || index.row() >= m_query->RecordCount()) {
            return;
        }
        const TField *st = m_query->FindField(QStringLiteral("situacao"));
        const QString s = st ? m_query->RowValue(index.row(), st).toString() : QString();
        QColor cor;
        if (s == QLatin1String("A")) {
            cor = Qt::blue;
        } else if (s == QLatin1String("E")) {
            cor = Qt::darkGreen;
        } else if (s == QLatin1String("C") || s.startsWith(QLatin1Char('R'))) {
            cor = Qt::red;
        }
        // Other situations leave the colour invalid and keep the style's own. HighlightedText is
        // set as well, so that the selected row still shows its state.
        if (cor.isValid()) {
            o->palette.setColor(QPalette::Text, cor);
            o->palette.setColor(QPalette::HighlightedText, cor);
        }
    }

private:
    // The dataset comes from the data module, not from the grid; QPointer turns null if it is
    // destroyed first.
    QPointer<TDataSet> m_query;
};

// The hourglass while the manifest's work runs.
class UlstManifesto_Ampulheta
{
public:
    // Qt stacks override cursors, so each set needs its restore. Doing it in the destructor covers
    // an exception from the work too.
    UlstManifesto_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UlstManifesto_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

QPushButton *UlstManifesto_Botao(QWidget *pai, QGridLayout *g, int coluna, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    g->addWidget(b, 1, coluna);
    return b;
}

int UlstManifesto_Executar(QDialog &d)
{
    return TlstManifesto::ExecutarDialogo ? TlstManifesto::ExecutarDialogo(d) : d.exec();
}

} // namespace

void RegistrarDireitosManifesto()
{
    const QString grupo = QString::fromUtf8("Manifesto Eletrônico");
    // The first string of each pair is a button's object name, so renaming one of the buttons made
    // in the constructor means changing it here. The captions hold accents and are read as UTF-8.
    const char *const botoes[][2] = {
        {"BtnAdd", "Adicionar"},
        {"BtnEdit", "Editar"},
        {"BtnDelete", "Apagar"},
        {"BtnPrint", "DAMDFE"},
        {"BtnLocalizar", "Localizar"},
        {"btnMDFe", "Gerar MDFe"},
        {"btnSituacaoServico", "Situação Serviço"},
        {"BitBtn3", "Copiar Chave"},
        {"BitBtn4", "Encerrar MDFe"},
        {"BitBtn2", "Cancelar MDFe"},
        {"cxButton1", "Env. Email"},
    };
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstManifesto"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
}

TlstManifesto::TlstManifesto()
{
    // Without a data module the form has no dataset: vazia() is then true and cbSituacaoChange
    // does nothing.
    SetZQMestre(DM1 ? DM1->zqManifesto : nullptr);
    Ficha = TFormClass::Of<TfmdManifesto>();

    auto *painel = new QWidget(this);
    auto *g = new QGridLayout(painel);
    dtpInicio = new TDateEditEx(painel);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new TDateEditEx(painel);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    cbSituacao = new QComboBox(painel);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    g->addWidget(new QLabel(QString::fromUtf8("Período de:"), painel), 0, 0);
    g->addWidget(dtpInicio, 1, 0);
    g->addWidget(new QLabel(QStringLiteral(" a "), painel), 1, 1);
    g->addWidget(dtpFim, 1, 2);
    g->addWidget(new QLabel(QString::fromUtf8("Situação"), painel), 0, 3);
    g->addWidget(cbSituacao, 1, 3);
    g->setColumnStretch(4, 1);
    if (auto *v = qobject_cast<QBoxLayout *>(cxGrid1->parentWidget()->layout())) {
        v->insertWidget(v->indexOf(cxGrid1), painel);
    }
    // Needs SetZQMestre to have run, since the delegate keeps the dataset it is given here.
    cxGrid1->setItemDelegate(new UlstManifesto_Aparencia(cxGrid1, ZQMestre()));

    btnMDFe = UlstManifesto_Botao(painel, g, 5, "btnMDFe", QStringLiteral("Gerar MDFe"));
    btnSituacaoServico = UlstManifesto_Botao(painel, g, 6, "btnSituacaoServico", QString::fromUtf8("Situação Serviço"));
    BitBtn3 = UlstManifesto_Botao(painel, g, 7, "BitBtn3", QStringLiteral("Copiar Chave"));
    BitBtn4 = UlstManifesto_Botao(painel, g, 8, "BitBtn4", QStringLiteral("Encerrar MDFe"));
    BitBtn2 = UlstManifesto_Botao(painel, g, 9, "BitBtn2", QStringLiteral("Cancelar MDFe"));
    cxButton1 = UlstManifesto_Botao(painel, g, 10, "cxButton1", QStringLiteral("Env. Email"));
    connect(btnMDFe, &QPushButton::clicked, this, [this] { btnMDFeClick(); });
    connect(btnSituacaoServico, &QPushButton::clicked, this, [this] { btnSituacaoServicoClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });

    // The connections the base has made from these buttons to this form are dropped first;
    // otherwise one click would run the base handler as well as the manifest's, and Delete would
    // skip the check of the situation.
    disconnect(BtnPrint, &QPushButton::clicked, this, nullptr);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintManifestoClick(); });
    disconnect(BtnDelete, &QPushButton::clicked, this, nullptr);
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteManifestoClick(); });
    // The action tied to the button gets the same handler, so that it meets the same check.
    DefinirAcao(BtnDelete, [this] { BtnDeleteManifestoClick(); });
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, [this] { cbSituacaoChange(); });
}

void TlstManifesto::FormCreate()
{
    TlstBase::FormCreate();
    setWindowTitle(QString::fromUtf8("Lista de Manifesto Eletrônico"));
    BtnPrint->setText(QStringLiteral("DAMDFE"));
    BtnPrint->setVisible(true);
    const QDate hoje = QDate::currentDate();
    dtpInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    // addItems on an empty combo selects its first entry and emits currentIndexChanged, which
    // would open the query before FormShow. The blocker holds until the method returns.
    const QSignalBlocker b(cbSituacao);
    cbSituacao->addItems(EmissaoManifesto::Situacoes());
    cbSituacao->setCurrentIndex(0);
}

void TlstManifesto::FormShow()
{
    cbSituacaoChange();
    TlstBase::FormShow();
}

// Throws rather than hand out a null reference, so callers use the result unchecked.
TConexao &TlstManifesto::conexao() const
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QString::fromUtf8("TlstManifesto: \rO módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

// Relogio, when set, decides the time that emission and the cancellation check are given.
QDateTime TlstManifesto::Agora() const
{
    return Relogio ? Relogio() : QDateTime::currentDateTime();
}

// The test to make before Campo and Id, which read the dataset without checks of their own. The
// order matters: IsEmpty is asked only of an existing, open dataset.
bool TlstManifesto::vazia() const
{
    return !ZQMestre() || !ZQMestre()->Active() || ZQMestre()->IsEmpty();
}

QString TlstManifesto::Campo(const char *nome) const
{
    return ZQMestre()->FieldByName(QLatin1String(nome))->AsString();
}

qint64 TlstManifesto::Id() const
{
    return ZQMestre()->FieldByName(QStringLiteral("idManifesto"))->AsInt64();
}

// Refresh may move rows, so the manifest is searched by id from the top. One whose new situation
// no longer fits the filter is not found, and the cursor goes to the first row.
void TlstManifesto::Reler(qint64 id)
{
    TDataSet *q = ZQMestre();
    q->Refresh();
    for (q->First(); !q->Eof(); q->Next()) {
        if (Id() == id) {
            return;
        }
    }
    q->First();
}

void TlstManifesto::cbSituacaoChange()
{
    Guard("cbSituacaoChange", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        // An index of -1 counts as 0, and entry 0 sets no situation: the condition then gets an
        // empty code. From entry 1 on, the code comes from the item's text.
        const int i = qMax(0, cbSituacao->currentIndex());
        const EmissaoManifesto::TCondicao c = EmissaoManifesto::Condicao(
            dtpInicio->date(), dtpFim->date(), i == 0 ? QString() : BracketCode(cbSituacao->itemText(i)));
        // Closed before its SQL is changed; the parameters follow, as they belong to the new text,
        // and Open comes last.
        q->Close();
        if (!AddSQLCondition(*q, c.Texto, false)) {
            return;
        }
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            q->SetParam(it.key(), it.value());
        }
        q->Open();
    });
}

void TlstManifesto::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        if (!ZQMestre() || !PodeAgir(BtnLocalizar)) {
            return;
        }
        const int i = qMax(0, cbSituacao->currentIndex());
        // Takes the same dates and situation as the list, with "m" passed on for the search SQL,
        // which then receives the condition's parameters.
        const EmissaoManifesto::TCondicao c =
            EmissaoManifesto::Condicao(dtpInicio->date(), dtpFim->date(),
                                       i == 0 ? QString() : BracketCode(cbSituacao->itemText(i)), QStringLiteral("m"));
        TlstAuxiliar busca(this, conexao());
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(EmissaoManifesto::SqlBusca(c));
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            busca.zrqAuxiliar->SetParam(it.key(), it.value());
        }
        TDataSet *r = busca.zrqAuxiliar;
        if (UlstManifesto_Executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        const qint64 id = r->FieldByName(QStringLiteral("ID"))->AsInt64();
        TDataSet *q = ZQMestre();
        // The list is walked, not queried again, so only a manifest it has already loaded can be
        // reached.
        for (q->First(); !q->Eof(); q->Next()) {
            if (Id() == id) {
                break;
            }
        }
        cxGrid1->setFocus();
    });
}

void TlstManifesto::BitBtn3Click()
{
    Guard("BitBtn3Click", [this] {
        if (!vazia()) {
            QGuiApplication::clipboard()->setText(Campo("chaveMDFe"));
        }
    });
}

void TlstManifesto::BtnDeleteManifestoClick()
{
    // A refusal by PodeApagar is silent. The deletion itself remains the base's.
    if (vazia() || !EmissaoManifesto::PodeApagar(Campo("situacao"))) {
        return;
    }
    TlstBase::BtnDeleteClick();
}

void TlstManifesto::BtnPrintManifestoClick()
{
    Guard("BtnPrintClick", [this] {
        // Situation M is turned away without a message; the others are loaded by their key, and
        // that has to happen before Imprimir.
        if (vazia() || Campo("situacao") == QLatin1String("M")) {
            return;
        }
        TEmissorMDFe *e = TEmissorMDFeFactory::GetEmissorMDFe(conexao(), toEmissao);
        if (!e) {
            ShowMessageBox(QString::fromUtf8("Emissor de MDF-e não configurado"), windowTitle(), MsgFlags::Error);
            return;
        }
        e->CarregarPelaChave(TTipoXMLMDFe::txMDFe, Campo("chaveMDFe"));
        e->Imprimir();
    });
}

void TlstManifesto::cxButton1Click()
{
    Guard("cxButton1Click", [this] {
        if (vazia() || Campo("situacao") == QLatin1String("M")) {
            return;
        }
        QString email;
        // A blank answer asks again: two spaces are trimmed to nothing and the loop repeats, so
        // only cancelling leaves without an address. An address refused by IsValidEmail ends the
        // handler instead.
        do {
            email.clear();
            if (!InputQuery(windowTitle(), QStringLiteral("Informe o email."), email)) {
                return;
            }
            email = email.trimmed();
        } while (email.isEmpty());
        if (!IsValidEmail(email, false)) {
            ShowMessageBox(QString::fromUtf8("Email Inválido."), windowTitle(), MsgFlags::Error);
            return;
        }
        TEmissorMDFe *e = TEmissorMDFeFactory::GetEmissorMDFe(conexao(), toEnvioEmail);
        if (!e) {
            ShowMessageBox(QString::fromUtf8("Emissor de MDF-e não configurado"), windowTitle(), MsgFlags::Error);
            return;
        }
        e->CarregarPelaChave(TTipoXMLMDFe::txMDFe, Campo("chaveMDFe"));
        const TReturnBoolean r = e->EnviarEmail(QString(), email);
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        }
    });
}

void TlstManifesto::btnSituacaoServicoClick()
{
    // Asks about the service, not a manifest, so it needs no current row and works with an empty
    // list too.
    Guard("btnSituacaoServicoClick", [this] {
        TEmissorMDFe *e = TEmissorMDFeFactory::GetEmissorMDFe(conexao(), toEmissao);
        if (!e) {
            ShowMessageBox(QString::fromUtf8("Emissor de MDF-e não configurado"), windowTitle(), MsgFlags::Error);
            return;
        }
        const TReturnBoolean r = e->ConsultaServico();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        } else if (r.Value) {
            ShowMessageBox(QString::fromUtf8("Serviço em Operação"), windowTitle(), MsgFlags::Information);
        }
    });
}

void TlstManifesto::btnMDFeClick()
{
    Guard("btnMDFeClick", [this] {
        if (vazia() || !PodeAgir(btnMDFe)) {
            return;
        }
        const qint64 id = Id();
        EmissaoManifesto::TResultado r;
        {
            // The inner block ends the hourglass before the list is read again or a message box
            // appears.
            UlstManifesto_Ampulheta ampulheta;
            r = EmissaoManifesto::Emitir(conexao(), id, Agora());
        }
        // What the engine committed (number, date, key) shows whatever the outcome.
        Reler(id);
        // Success is silent. Erro chooses between the error and the information box for the text
        // that came back.
        if (!r.Ok && !r.Mensagem.isEmpty()) {
            ShowMessageBox(r.Mensagem, windowTitle(), r.Erro ? MsgFlags::Error : MsgFlags::Information);
        }
    });
}

void TlstManifesto::BitBtn2Click()
{
    Guard("BitBtn2Click", [this] {
        if (vazia() || !PodeAgir(BitBtn2)) {
            return;
        }
        const qint64 id = Id();
        // The refusal is asked for before the dialog opens, and is given the current time as well
        // as the manifest. An empty text means that cancelling may go on.
        const QString recusa = EmissaoManifesto::RecusaCancelamento(conexao(), id, Agora());
        if (!recusa.isEmpty()) {
            ShowMessageBox(recusa, windowTitle(), MsgFlags::Information);
            return;
        }
        TfrmCancelaMDFe dlg(this, conexao(), id, Campo("chaveMDFe"));
        if (UlstManifesto_Executar(dlg) == QDialog::Accepted) {
            Reler(id);
        }
    });
}

void TlstManifesto::BitBtn4Click()
{
    Guard("BitBtn4Click", [this] {
        if (vazia() || !PodeAgir(BitBtn4)) {
            return;
        }
        const qint64 id = Id();
        // Same path as cancelling, except that this check is given no time. The list is read again
        // only when the dialog was accepted.
        const QString recusa = EmissaoManifesto::RecusaEncerramento(conexao(), id);
        if (!recusa.isEmpty()) {
            ShowMessageBox(recusa, windowTitle(), MsgFlags::Information);
            return;
        }
        TfrmEncerraMDFe dlg(this, conexao(), id, Campo("chaveMDFe"));
        if (UlstManifesto_Executar(dlg) == QDialog::Accepted) {
            Reler(id);
        }
    });
}
