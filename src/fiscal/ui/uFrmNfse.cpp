/*
 * Runs the exchange of RPS and NFS-e files from three tabs: loading authorised RPS codes, writing
 * a batch of RPS, and matching the returned NFS-e. The tabs share one TControleNfse, which does
 * the actual work and returns the counts shown. FormCreate creates it and connects it to the
 * status line through two small adapters, so it must run before a tab or button is used. Showing a
 * tab refreshes its figures, and each action first insists on a chosen path.
 */
#include "fiscal/ui/uFrmNfse.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "fiscal/uControleNfse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pads a count to four digits so the labels keep their width: 7 becomes 0007. Longer numbers are
// not cut, so 12345 stays as it is.
QString uFrmNfse_Quatro(int n)
{
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

QPushButton *uFrmNfse_Botao(QWidget *pai, const char *nome, const QString &texto, const QString &dica = QString())
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // A push button in a dialog can otherwise become the default one, and Enter would then start
    // an import or a batch by accident.
    b->setAutoDefault(false);
    if (!dica.isEmpty()) {
        b->setToolTip(dica);
    }
    return b;
}

QLabel *uFrmNfse_Contagem(QWidget *pai, const char *nome)
{
    auto *l = new QLabel(QStringLiteral("0000"), pai);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

// "Autorização|*.txt" as a Qt filter: "Autorização (*.txt)".
QString uFrmNfse_FiltroQt(const QString &filtro)
{
    // Only a text with exactly one bar is converted. Two pairs such as "A|*.a|B|*.b" split into
    // four parts and, like a filter already in Qt form, come back unchanged.
    const QStringList p = filtro.split(QLatin1Char('|'));
    return p.size() == 2 ? p.at(0) + QStringLiteral(" (") + p.at(1) + QLatin1Char(')') : filtro;
}

} // namespace

// Shows the controller's progress text. A null label is ignored, so the controller can report
// without knowing whether anything is displayed.
void TRotuloNfseQt::SetText(const QString &texto)
{
    if (m_label) {
        m_label->setText(texto);
        // The work runs in the interface thread, so the new text would not be painted until it
        // ended if events were not processed here. User input is held back, so a click cannot
        // start a second operation in the middle of the first.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Starts a new progress run. The maximum is never below the minimum, so an empty job given as 1 to
// 0 becomes 1 to 1. The range is set before the position because the bar ignores a value outside
// its current range.
void TBarraNfseQt::Configurar(int minimo, int maximo, int posicao)
{
    if (m_barra) {
        m_barra->setRange(minimo, qMax(minimo, maximo));
        m_barra->setValue(posicao);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Moves one step and stops at the maximum: at 10 of 10 a further call leaves 10. A job that
// reports more steps than announced thus keeps the bar full.
void TBarraNfseQt::Avancar()
{
    if (m_barra) {
        m_barra->setValue(qMin(m_barra->maximum(), m_barra->value() + 1));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Builds the tabs, the status line and the button bar, then connects the signals. No database
// access happens here, since the controller does not exist until FormCreate.
TfrmNfse::TfrmNfse(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("NFSe"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Builds a path box with its browse button and returns the row, handing both widgets out
    // through the references. The box is read-only, so its content comes from a chooser or from
    // the configured folder, not from typing.
    auto linhaArquivo = [](QWidget *pai, QLineEdit *&edt, const char *nomeEdt, QPushButton *&btn, const char *nomeBtn) {
        auto *w = new QWidget(pai);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        edt = new QLineEdit(w);
        edt->setObjectName(QString::fromLatin1(nomeEdt));
        edt->setReadOnly(true);
        btn = uFrmNfse_Botao(w, nomeBtn, QStringLiteral(". . ."));
        h->addWidget(edt, 1);
        h->addWidget(btn);
        return w;
    };

    tsObter = new QWidget(PageControl1);
    tsObter->setObjectName(QStringLiteral("tsObter"));
    {
        auto *g = new QGridLayout(tsObter);
        g->addWidget(new QLabel(QStringLiteral("Arquivo"), tsObter), 0, 0, 1, 2);
        g->addWidget(linhaArquivo(tsObter, edtArquivoRps, "edtArquivoRps", btnArquivoRps, "btnArquivoRps"), 1, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Qtde. atual"), tsObter), 2, 0);
        lAtual = uFrmNfse_Contagem(tsObter, "lAtual");
        g->addWidget(lAtual, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Qtde. importada"), tsObter), 3, 0);
        lImportada = uFrmNfse_Contagem(tsObter, "lImportada");
        g->addWidget(lImportada, 3, 1);
        btnObter = uFrmNfse_Botao(tsObter, "btnObter", QStringLiteral("Obter"), QStringLiteral("Ok e Sair"));
        g->addWidget(btnObter, 4, 1, Qt::AlignRight);
        g->setRowStretch(5, 1);
    }
    tsGravar = new QWidget(PageControl1);
    tsGravar->setObjectName(QStringLiteral("tsGravar"));
    {
        auto *g = new QGridLayout(tsGravar);
        g->addWidget(new QLabel(QStringLiteral("Pasta"), tsGravar), 0, 0, 1, 2);
        g->addWidget(linhaArquivo(tsGravar, edtPastaLote, "edtPastaLote", btnPastaLote, "btnPastaLote"), 1, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Qtde. RPS gravados"), tsGravar), 2, 0);
        lGravados = uFrmNfse_Contagem(tsGravar, "lGravados");
        g->addWidget(lGravados, 2, 1);
        BitBtn1 = uFrmNfse_Botao(tsGravar, "BitBtn1", QStringLiteral("Atribuir RPS"));
        BitBtn1->setVisible(false);
        btnGravar = uFrmNfse_Botao(tsGravar, "btnGravar", QStringLiteral("Gravar"), QStringLiteral("Ok e Sair"));
        auto *h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(BitBtn1);
        h->addWidget(btnGravar);
        g->addLayout(h, 3, 0, 1, 2);
        g->setRowStretch(4, 1);
    }
    tsConciliar = new QWidget(PageControl1);
    tsConciliar->setObjectName(QStringLiteral("tsConciliar"));
    {
        auto *g = new QGridLayout(tsConciliar);
        g->addWidget(new QLabel(QStringLiteral("Arquivo"), tsConciliar), 0, 0, 1, 2);
        g->addWidget(linhaArquivo(tsConciliar, edtArquivoNfse, "edtArquivoNfse", btnArquivoNfse, "btnArquivoNfse"), 1,
                     0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Qtde. conciliada"), tsConciliar), 2, 0);
        lConciliada = uFrmNfse_Contagem(tsConciliar, "lConciliada");
        g->addWidget(lConciliada, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Qtde. pendente"), tsConciliar), 3, 0);
        lPendente = uFrmNfse_Contagem(tsConciliar, "lPendente");
        g->addWidget(lPendente, 3, 1);
        btnConciliar =
            uFrmNfse_Botao(tsConciliar, "btnConciliar", QStringLiteral("Conciliar"), QStringLiteral("Ok e Sair"));
        g->addWidget(btnConciliar, 4, 1, Qt::AlignRight);
        g->setRowStretch(5, 1);
    }
    PageControl1->addTab(tsObter, QString::fromUtf8("Obter código RPS"));
    PageControl1->addTab(tsGravar, QStringLiteral("Gravar Arquivo de RPS em lote"));
    PageControl1->addTab(tsConciliar, QStringLiteral("Conciliar NFSe's"));

    auto *status = new QWidget(this);
    auto *hs = new QHBoxLayout(status);
    hs->setContentsMargins(4, 0, 4, 0);
    labelProgresso = new QLabel(QStringLiteral("Aguardando"), status);
    labelProgresso->setObjectName(QStringLiteral("labelProgresso"));
    pbPrograsso = new QProgressBar(status);
    pbPrograsso->setObjectName(QStringLiteral("pbPrograsso"));
    pbPrograsso->setValue(0);
    hs->addWidget(labelProgresso, 1);
    hs->addWidget(pbPrograsso, 1);

    auto *barra = new QWidget(this);
    auto *hb = new QHBoxLayout(barra);
    hb->addStretch(1);
    BtnSair = uFrmNfse_Botao(barra, "BtnSair", QStringLiteral("Sair"));
    hb->addWidget(BtnSair);

    m_layout->addWidget(PageControl1, 1);
    m_layout->addWidget(status);
    m_layout->addWidget(barra);
    resize(560, 300);

    connect(btnArquivoRps, &QPushButton::clicked, this,
            Protegido(this, "btnArquivoRpsClick", [this] { btnArquivoRpsClick(); }));
    connect(btnArquivoNfse, &QPushButton::clicked, this,
            Protegido(this, "btnArquivoNfseClick", [this] { btnArquivoNfseClick(); }));
    connect(btnPastaLote, &QPushButton::clicked, this,
            Protegido(this, "btnPastaLoteClick", [this] { btnPastaLoteClick(); }));
    connect(btnObter, &QPushButton::clicked, this, Protegido(this, "btnObterClick", [this] { btnObterClick(); }));
    connect(btnGravar, &QPushButton::clicked, this, Protegido(this, "btnGravarClick", [this] { btnGravarClick(); }));
    connect(btnConciliar, &QPushButton::clicked, this,
            Protegido(this, "btnConciliarClick", [this] { btnConciliarClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Protegido(this, "BitBtn1Click", [this] { BitBtn1Click(); }));
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged, and tsObterShow would then query through a controller that is still null.
    // When no tab is current the index is -1, widget() gives null and no branch matches.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *aba = PageControl1->widget(i);
        if (aba == tsObter) {
            Guard("tsObterShow", [this] { tsObterShow(); });
        } else if (aba == tsGravar) {
            Guard("tsGravarShow", [this] { tsGravarShow(); });
        } else if (aba == tsConciliar) {
            Guard("tsConciliarShow", [this] { tsConciliarShow(); });
        }
    });
}

// Defined in this source, where TControleNfse is a complete type, so that the object held by
// m_controle can be destroyed.
TfrmNfse::~TfrmNfse() = default;

// Creates the controller and opens the form on the batch tab. Without a data module or its
// connection there is nothing to work on, so it throws before creating anything.
void TfrmNfse::FormCreate()
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QString::fromUtf8("TfrmNfse.FormCreate: \rO módulo de dados não foi criado."));
    }
    m_controle = std::make_unique<TControleNfse>(DM1->ZConnection);
    m_rotulo = std::make_unique<TRotuloNfseQt>(labelProgresso);
    m_barra = std::make_unique<TBarraNfseQt>(pbPrograsso);
    // The controller receives plain pointers while the form keeps ownership, so both adapters must
    // stay alive for as long as the controller may report progress.
    m_controle->SetDisplayLabel(m_rotulo.get());
    m_controle->SetProgressBar(m_barra.get());
    {
        // With signals blocked, changing the tab does not run its show handler, and the direct
        // call below runs it exactly once, whether or not the batch tab was already current.
        const QSignalBlocker b(PageControl1);
        PageControl1->setCurrentWidget(tsGravar);
    }
    tsGravarShow();
}

// Escape leaves the form the same way as the exit button, and true tells the caller the key is
// used up. Only the press counts, so the release that follows does not close anything a second
// time. Other keys are left to the caller.
bool TfrmNfse::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape) {
        BtnSairClick();
        return true;
    }
    return false;
}

// Runs a query that must yield one number in the first column of its first row. A failed query and
// an empty result both throw, with the SQL in the message, so an error cannot pass for a count of
// zero. The controller must exist, because its connection is used.
int TfrmNfse::contar(const QString &sql)
{
    QSqlQuery q(m_controle->Conector()->Db());
    if (!q.exec(sql) || !q.next()) {
        throw Exception(QStringLiteral("TfrmNfse: \r") + sql);
    }
    return q.value(0).toInt();
}

void TfrmNfse::AtualizarQtdeAtual()
{
    lAtual->setText(uFrmNfse_Quatro(contar(QStringLiteral("SELECT COUNT(*) qtde FROM rps WHERE disponivel = 'S'"))));
}

// Counts the items still waiting for an NFS-e: no numNfse yet, not cancelled, and in a document
// with status E. Of three items in such a document, one matched and one cancelled, a single item
// is pending and the label reads 0001.
void TfrmNfse::AtualizarQtdePendente()
{
    lPendente->setText(uFrmNfse_Quatro(contar(
        QStringLiteral("SELECT COUNT(*) qtde FROM servicos_itens i JOIN servicos s ON (s.idServico = i.idServico) "
                       "WHERE i.numNfse IS NULL AND i.cancelado <> 'S' AND s.statusRps = 'E'"))));
}

void TfrmNfse::tsObterShow()
{
    AtualizarQtdeAtual();
}

void TfrmNfse::tsConciliarShow()
{
    AtualizarQtdePendente();
}

// Puts back the folder configured for the service provider each time the tab is shown, so a folder
// picked by hand lasts until the user leaves the tab and returns. Before the controller exists the
// box is simply emptied.
void TfrmNfse::tsGravarShow()
{
    edtPastaLote->setText(m_controle ? m_controle->Prestador().PastaISS : QString());
}

// Uses the EscolherArquivo hook when one is set, and Qt's own dialog otherwise. The hook receives
// the filter in its bar-separated form; only Qt's dialog needs the converted one. Cancelling Qt's
// dialog gives an empty text, which clears the path box, and the action button then asks for a
// file.
QString TfrmNfse::escolherArquivo(const QString &titulo, const QString &filtro)
{
    if (EscolherArquivo) {
        return EscolherArquivo(this, titulo, filtro);
    }
    return QFileDialog::getOpenFileName(this, titulo, QString(), uFrmNfse_FiltroQt(filtro));
}

void TfrmNfse::btnArquivoRpsClick()
{
    edtArquivoRps->setText(
        escolherArquivo(QString::fromUtf8("Arquivo de autorizações de RPS"), QString::fromUtf8("Autorização|*.txt")));
}

void TfrmNfse::btnArquivoNfseClick()
{
    edtArquivoNfse->setText(
        escolherArquivo(QStringLiteral("Arquivo de retorno de NFSe"), QStringLiteral("retorno|*.txt")));
}

void TfrmNfse::btnPastaLoteClick()
{
    const QString titulo = QStringLiteral("Selecione pasta de destino do Lote.");
    QString pasta = EscolherPasta ? EscolherPasta(this, titulo) : QFileDialog::getExistingDirectory(this, titulo);
    // The folder is only a folder: the batch's own name is added by the exchange.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/'))) {
        pasta += QLatin1Char('/');
    }
    edtPastaLote->setText(pasta);
}

// Imports the RPS codes from the chosen file. The available count is read before the import, so
// the two labels show what was there and what this file added.
void TfrmNfse::btnObterClick()
{
    if (edtArquivoRps->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um arquivo"), windowTitle(), MsgFlags::Information);
        return;
    }
    AtualizarQtdeAtual();
    lImportada->setText(uFrmNfse_Quatro(m_controle->ObterRPS(edtArquivoRps->text())));
}

// Writes the batch to the folder in the box, whether configured or picked, and shows how many RPS
// the controller reports. The call returns when the work is done; until then the status line moves
// through the adapters.
void TfrmNfse::btnGravarClick()
{
    if (edtPastaLote->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma pasta"), windowTitle(), MsgFlags::Information);
        return;
    }
    lGravados->setText(uFrmNfse_Quatro(m_controle->EnviarLoteRPS(edtPastaLote->text())));
}

void TfrmNfse::btnConciliarClick()
{
    if (edtArquivoNfse->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um arquivo"), windowTitle(), MsgFlags::Information);
        return;
    }
    lConciliada->setText(uFrmNfse_Quatro(m_controle->ConciliarNFSe(edtArquivoNfse->text())));
    // Counted again after the matching, because items that received their NFS-e number no longer
    // belong to the pending ones.
    AtualizarQtdePendente();
}

void TfrmNfse::BitBtn1Click()
{
    m_controle->AtribuirRPS(QString());
}

void TfrmNfse::BtnSairClick()
{
    Fechar();
}
