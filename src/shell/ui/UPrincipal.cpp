#include "shell/ui/UPrincipal.h"

#include "shell/ui/UMenuPrincipal.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UGancho.h"
#include "core/UMensagens.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/FileUtilsWidgets.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UTButtonCategory.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UAtualizacao.h"
#include "database/UBackupRestore.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "database/ui/UfrmBackup.h"
#include "database/ui/UfrmRestore.h"
#include "shell/UEmailUserControl.h"
#include "shell/UIBPTax.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfrmCadastroEmpresa.h"
#include "shell/ui/UfrmLogin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>

TfrmPrincipal *frmPrincipal = nullptr;

namespace {

const QString UPrincipal_Caption = QStringLiteral("Kelmora");

QString UPrincipal_SemEComercial(QString texto)
{
    return texto.remove(QLatin1Char('&'));
}

// The menu entry of that caption (without "&"), at any depth.

} // namespace

void TPainelStatus::paintEvent(QPaintEvent *event)
{
    if (!OnDrawPanel) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    OnDrawPanel(painter, rect());
}

// --- Creation ----------------------------------------------------------------------------------

TfrmPrincipal::TfrmPrincipal(TDM1 &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(UPrincipal_Caption);
    setMinimumSize(1024, 768);

    // The screens speak Brazilian Portuguese, Qt's own dialogs included.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    static QTranslator *traducao = nullptr;
    if (!traducao) {
        traducao = new QTranslator(qApp);
        if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(traducao);
        }
    }

    m_menu = new TMainMenuEx(this);
    m_menu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(m_menu);

    auto *centro = new QWidget(this);
    auto *linha = new QHBoxLayout(centro);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    m_painelBotoes = new QWidget(centro);
    m_painelBotoes->setObjectName(QStringLiteral("pnlCategorias"));
    m_painelBotoes->setFixedWidth(90);
    auto *painelLayout = new QVBoxLayout(m_painelBotoes);
    painelLayout->setContentsMargins(0, 0, 0, 0);
    m_categorias = new TCategoryButtonsEx(m_painelBotoes);
    m_categorias->setObjectName(QStringLiteral("CategoryButtonsEx"));
    painelLayout->addWidget(m_categorias);
    linha->addWidget(m_painelBotoes);
    m_mdi = new QMdiArea(centro);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    // A child window closed gives the front back to the one the operator came from (a note back
    // from its item editor), which then runs its activation work.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    linha->addWidget(m_mdi, 1);
    setCentralWidget(centro);

    m_panel0 = new QLabel(this);
    m_panel0->setObjectName(QStringLiteral("StatusPanel0"));
    m_panel0->setFixedWidth(280);
    m_panel1 = new QLabel(this);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_panel1->setFixedWidth(200);
    m_panel2 = new TPainelStatus(this);
    m_panel2->setObjectName(QStringLiteral("StatusPanel2"));
    m_panel2->setMinimumWidth(50);
    m_panel2->OnDrawPanel = [this](QPainter &p, const QRect &r) { StatusBar1DrawPanel(p, r); };
    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("StatusBar1"));
    barra->addWidget(m_panel0);
    barra->addWidget(m_panel1);
    barra->addWidget(m_panel2, 1);
    setStatusBar(barra);

    auto timer = [this](const char *nome, int ms, bool unico) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setInterval(ms);
        t->setSingleShot(unico);
        return t;
    };
    TimerInicio = timer("TimerInicio", 1, true);
    Timer1 = timer("Timer1", 1000, false);
    TimerProcessosPendentes = timer("TimerProcessosPendentes", 600000, false);
    TimerChkSincronizacao = timer("TimerChkSincronizacao", 3600000, false);
    connect(TimerInicio, &QTimer::timeout, this, [this] { TimerInicioTimer(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(TimerProcessosPendentes, &QTimer::timeout, this, [this] { TimerProcessosPendentesTimer(); });
    connect(TimerChkSincronizacao, &QTimer::timeout, this, [this] { TimerChkSincronizacaoTimer(); });

    TConexao &conexao = *m_dm.ZConnection;
    Agora = [&conexao] {
        QSqlQuery q(conexao.Db());
        if (q.exec(QStringLiteral("SELECT NOW()")) && q.next()) {
            return q.value(0).toDateTime();
        }
        return QDateTime::currentDateTime();
    };
    VerificarAtualizacao = [&conexao] {
        TAtualizador atualizador;
        atualizador.Conector = &conexao;
        atualizador.VersaoBD = TDefZUVO(conexao, TConfigIni::GetInstance()->Sincronizar()).VersaoBDPrograma();
        atualizador.CNPJ = Empresa.CNPJ;
        atualizador.Execute(Automatica);
    };
    MostrarBackup = [this, &conexao] {
        InstallBackupFileDialogs();
        TfrmBackup dialogo(&conexao, this);
        dialogo.exec();
    };
    AbrirVendaDireta = [this] { m_menuPrincipal->Executar(QString::fromLatin1(TMenuPrincipal::ItemVendaDireta)); };

    // The search dialog keeps its last position per operator.
    TlstAuxiliar::IdOperadorLogado = [] { return ::IdOperadorLogado; };
    m_uc = std::make_unique<TUserControl>(conexao, GetProductCode());
    m_uc->ChaveMenuAcesso = QStringLiteral("Acesso1");
    SetUserControlAtual(m_uc.get());
    m_menuPrincipal = new TMenuPrincipal(this, m_menu, m_categorias);
    m_menuPrincipal->Conexao = &conexao;
    m_menuPrincipal->UserControl = m_uc.get();
    m_menuPrincipal->LoginLogout = [this] { LoginLogout1Click(); };
    m_menuPrincipal->Montar();
    if (RegistrarTelas) {
        RegistrarTelas(*m_menuPrincipal);
    }

    nRegistrosPendentes = 0;
    CarregarEmpresa();
    TDefZUVO::ConfigInicial(conexao);
    ShowStatusText(QStringLiteral("Criando: ") + windowTitle());
    AtualizarIBPTax();
    TimerProcessosPendentes->start();
    if (!frmPrincipal) {
        frmPrincipal = this;
    }
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (frmPrincipal == this) {
        frmPrincipal = nullptr;
    }
    // The child windows go with the frame; the manager must not hand them out any more.
    for (QMdiSubWindow *sw : m_mdi->subWindowList()) {
        delete sw;
    }
    m_uc.reset();
    if (m_menuPrincipal) {
        m_menuPrincipal->Sat = nullptr;
    }
    SatAtual = nullptr;
    TefAtual = nullptr;
}

void TfrmPrincipal::CarregarEmpresa()
{
    TDataSet &q = *m_dm.zqEmpresa;
    q.Close();
    q.Open();
    Empresa = TEmpresa();
    if (!q.IsEmpty()) {
        q.First();
        auto t = [&q](const char *nome) {
            TField *f = q.FindField(QString::fromLatin1(nome));
            return f ? f->AsString() : QString();
        };
        auto i = [&q](const char *nome) {
            TField *f = q.FindField(QString::fromLatin1(nome));
            return f ? f->AsInteger() : 0;
        };
        Empresa.RazaoSocial = t("razaoSocial");
        Empresa.NomeFantasia = t("nomeFantasia");
        Empresa.CNPJ = RemoveSpecialChars(t("cnpj"), true);
        Empresa.CPF = t("cpf");
        Empresa.IE = t("ie");
        Empresa.IM = t("im");
        Empresa.CNAE = t("cnae");
        Empresa.Suframa = t("Suframa");
        Empresa.Perfil = t("perfil");
        Empresa.TpAtividade = t("tpAtividade");
        Empresa.DiaPagamentoICMS = i("diaPagamentoICMS");
        Empresa.CodigoReceita = t("codigoReceita");
        Empresa.CRT = i("crt");
        Empresa.Lucro = t("lucro");
        Empresa.CodCidade = t("codCidade");
        Empresa.UF = t("uf");
        Empresa.Cidade = t("cidade");
        Empresa.Bairro = t("bairro");
        Empresa.Logradouro = t("logradouro");
        Empresa.Numero = t("numero");
        Empresa.Complemento = t("complemento");
        Empresa.CEP = t("cep");
        Empresa.Tel = t("tel");
        Empresa.Email = t("email");
        Empresa.HomePage = t("homePage");
        Empresa.Ambiente = i("ambiente");
        Empresa.Aguardando = t("aguardando");
        Empresa.Enviar = t("enviar");
        Empresa.Enviadas = t("enviadas");
        Empresa.Retorno = t("retorno");
        Empresa.Recusadas = t("recusadas");
        Empresa.TributacaoIss = i("tributacaoIss");
        Empresa.PastaISS = t("pastaISS");
        Empresa.CnaeSecundarios = t("cnaeSecundarios");
        Empresa.Contador.Nome = t("contadorNome");
        Empresa.Contador.CPF = t("contadorCpf");
        Empresa.Contador.CRC = t("contadorCrc");
        Empresa.Contador.CNPJ = t("contadorCnpj");
        Empresa.Contador.CodCidade = t("contadorCodCidade");
        Empresa.Contador.UF = t("contadoruf");
        Empresa.Contador.Cidade = t("contadorcidade");
        Empresa.Contador.Bairro = t("contadorBairro");
        Empresa.Contador.Logradouro = t("contadorLogradouro");
        Empresa.Contador.Numero = t("contadorNumero");
        Empresa.Contador.Complemento = t("contadorComplemento");
        Empresa.Contador.CEP = t("contadorCep");
        Empresa.Contador.Tel = t("contadorTel");
        Empresa.Contador.Fax = t("contadorFax");
        Empresa.Contador.EMail = t("contadorEMail");
        Empresa.IdToken = t("idToken");
        Empresa.CSC = t("csc");
    }
    q.Close();
}

void TfrmPrincipal::AtualizarIBPTax()
{
    // A failure here must not keep the program from starting: the refresh is tried again at
    // the next start, as after a failed download.
    try {
        AtualizaIBPTax(*m_dm.ZConnection, *m_dm.zqNcm, Empresa.UF, Agora().date());
    } catch (const Exception &e) {
        WriteErrorLog(QStringLiteral("TfrmPrincipal.AtualizarIBPTax: ") + e.message());
    }
}

// --- Menu and buttons --------------------------------------------------------------------------

void TfrmPrincipal::MontaBotao()
{
    try {
        m_menuPrincipal->MontaBotao();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmPrincipal::ControleMenu()
{
    // A failure to read the rights enables nothing (the menu shows it).
    m_menuPrincipal->AplicarDireitos();
    m_menuPrincipal->ControleMenu();
}

QLabel *TfrmPrincipal::StatusPanel(int indice) const
{
    switch (indice) {
    case 0:
        return m_panel0;
    case 1:
        return m_panel1;
    case 2:
        return m_panel2;
    default:
        return nullptr;
    }
}

// --- Start and login ---------------------------------------------------------------------------

void TfrmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        TimerInicio->start();
        ControleMenu();
    }
}

void TfrmPrincipal::TimerInicioTimer()
{
    TimerInicio->stop();
    m_menuPrincipal->Sat = nullptr;
    m_sat.reset();
    m_tef.reset();
    SatAtual = nullptr;
    TefAtual = nullptr;
    setWindowTitle(UPrincipal_Caption + QLatin1Char(' ') + GetFileVersion());
    m_panel0->setText(Empresa.RazaoSocial);
    const QString fundo = ProgramFolder() + QStringLiteral("Imagens/fundo.bmp");
    if (QFile::exists(fundo)) {
        m_mdi->setBackground(QBrush(QPixmap(fundo)));
    }
    MDI.SetFormPai(m_mdi);
    AbrirLogin();

    TConexao &conexao = *m_dm.ZConnection;
    try {
        Email();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    ControleMenu();
    MontaBotao();
    Timer1->start();
    bMsgAtiva = false;

    try {
        TDataSet &estoque = *m_dm.zqEstoque;
        estoque.Close();
        estoque.Open();
        estoque.Last();
        estoque.First();
        MultiplosEstoques = estoque.RecordCount() > 1;
        estoque.Close();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }

    TConfigIni *ini = TConfigIni::GetInstance();
    try {
        if (FabricaSat) {
            m_sat = FabricaSat(conexao);
            SatAtual = m_sat.get();
            // The menu's SAT/MFe items work on the same driver.
            m_menuPrincipal->Sat = dynamic_cast<ISatMenu *>(m_sat.get());
        }
        if (ini->TEF()->AtivarTEF() && FabricaTef) {
            m_tef = FabricaTef(conexao);
            TefAtual = m_tef.get();
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }

    try {
        LembreteSPED();
    } catch (const Exception &e) {
        WriteErrorLog(QStringLiteral("TfrmPrincipal.LembreteSPED: ") + e.message());
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (VerificarAtualizacao) {
            VerificarAtualizacao();
        }
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();

    if (ini->Sincronizar()) {
        TimerChkSincronizacao->start();
    }
    VendaDiretaAtiva = false;
    // The start screen belongs to an operator: it opens once the login has completed.
    m_telaInicialPendente = ini->TelaInicial() == 1;
}

void TfrmPrincipal::LembreteSPED()
{
    TConexao &conexao = *m_dm.ZConnection;
    const QDate hoje = Agora().date();
    if (CfgBool(conexao, Cfg::InfoGeral_ObrigadoSPEDA) &&
        CfgText(conexao, Cfg::InfoGeral_MesSPED) != hoje.toString(QStringLiteral("MM/yyyy")) && hoje.day() > 2) {
        m_dm.TimerSPED->start();
    }
}

void TfrmPrincipal::AbrirLogin()
{
    if (m_uc->Logado()) {
        m_uc->Logout();
    }
    MDI.CriaForm(QStringLiteral("TfrmLoginWindow"), [this] {
        auto *w = new TfrmLoginWindow(m_uc.get());
        connect(w, &TfrmLoginWindow::EncerrarAplicacao, this, [this] { LoginEncerrado(); });
        // No need to wait for the next tick of the login watch.
        connect(w, &TfrmLoginWindow::LoginEfetuado, this, [this] { Timer1->start(50); });
        return w;
    });
}

void TfrmPrincipal::LoginEncerrado()
{
    m_encerrarSemPergunta = true;
    QTimer::singleShot(0, this, [this] { close(); });
}

QList<QWidget *> TfrmPrincipal::TelasAbertas() const
{
    QList<QWidget *> abertas;
    for (QMdiSubWindow *sw : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        QWidget *w = sw->widget();
        // A screen that has closed is hidden and only waits for its deletion.
        if (w && !w->isHidden()) {
            abertas << w;
        }
    }
    return abertas;
}

void TfrmPrincipal::Timer1Timer()
{
    for (QWidget *w : TelasAbertas()) {
        if (qobject_cast<TfrmLoginWindow *>(w)) {
            return;
        }
    }
    Timer1->stop();
    Timer1->setInterval(1000);
    if (!m_uc->Logado()) {
        // The login window was closed without a login: ask again, nothing works without one.
        AbrirLogin();
        Timer1->start();
        return;
    }
    ControleMenu();
    MontaBotao();
    IdOperadorLogado = QString::number(m_uc->IdOperador());
    NomeOperadorLogado = m_uc->NomeOperador();
    SetAuditUser(*m_dm.ZConnection, IdOperadorLogado, NomeOperadorLogado);
    m_panel1->setText(QStringLiteral(" Operador: ") + NomeOperadorLogado);
    m_loginConcluido = true;
    TimerProcessosPendentesTimer();
    OperadorPessoa();
    // A new database has no company yet: whoever may administer enters it first.
    if (m_uc->PodeAdministrar() && !TfrmCadastroEmpresa::EmpresaCadastrada(Empresa.CNPJ)) {
        AbrirCadastroEmpresa();
    }
    if (m_telaInicialPendente) {
        m_telaInicialPendente = false;
        if (AbrirVendaDireta) {
            AbrirVendaDireta();
        }
    }
}

void TfrmPrincipal::AbrirCadastroEmpresa()
{
    MDI.CriaForm(QStringLiteral("TfrmCadastroEmpresa"), [this] {
        auto *f = new TfrmCadastroEmpresa(m_dm.zqEmpresa, *m_dm.ZConnection);
        connect(f, &TfrmCadastroEmpresa::Gravado, this, [this] { m_panel0->setText(Empresa.RazaoSocial); });
        return f;
    });
}

void TfrmPrincipal::OperadorPessoa()
{
    if (!LerPessoaOperador) {
        AvisarGanchoAusente(QStringLiteral("A leitura da pessoa do operador"), windowTitle());
        return;
    }
    try {
        const TPessoaOperador p = LerPessoaOperador(*m_dm.ZConnection, m_uc->IdOperador());
        if (p.HasError) {
            ShowMessageBox(p.Mensage, windowTitle(), MsgFlags::Error);
        } else if (p.Encontrado) {
            IdPessoaOperador = p.IdPessoa;
            NomePessoaOperador = p.RazaoSocial;
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmPrincipal::LoginLogout1Click()
{
    // The screens of the operator leaving close first, each through its own close, so that
    // none goes on working under the next operator; one that refuses keeps him logged in.
    for (QWidget *w : TelasAbertas()) {
        if (qobject_cast<TfrmLoginWindow *>(w)) {
            continue;
        }
        auto *sw = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!(sw ? sw->close() : w->close())) {
            ShowMessageBox(QStringLiteral("O logout não foi feito.\rFeche as telas abertas e tente novamente."),
                           windowTitle(), MsgFlags::Warning);
            return;
        }
    }
    try {
        AbrirLogin();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    ControleMenu();
    MontaBotao();
    m_panel0->setText(Empresa.RazaoSocial);
    Timer1->start();
    ClearAuditUser(*m_dm.ZConnection);
}

void TfrmPrincipal::Email()
{
    // The notices go on only with complete settings; the user control reads them when it sends.
    LerConfigEmail(*m_dm.ZConnection);
}

// --- Recurring checks --------------------------------------------------------------------------

void TfrmPrincipal::TimerProcessosPendentesTimer()
{
    // Nobody logged in (after a logout): no screen may open for the operator who left.
    if (IdOperadorLogado.isEmpty() || bMsgAtiva || !m_uc->Logado()) {
        return;
    }
    int qtde = 0;
    try {
        // Every ten minutes the operator is read again: one an administrator locked meanwhile
        // leaves even without opening a screen.
        if (!m_uc->Revalidar()) {
            ShowMessageBox(QStringLiteral("Sua sessão foi encerrada: o operador foi bloqueado pelo administrador."),
                           windowTitle(), MsgFlags::Warning);
            LoginLogout1Click();
            return;
        }
        // The reminder opens the maintenance screen: without its right it has nothing to offer.
        if (!m_menuPrincipal->Permitido(QString::fromLatin1(TMenuPrincipal::ItemManutencaoProcessos))) {
            return;
        }
        QSqlQuery q = ExecBoundQuery(
            *m_dm.ZConnection,
            QStringList{
                QStringLiteral("SELECT"),
                QStringLiteral("  COUNT(*) AS qtde"),
                QStringLiteral("FROM processos AS pr"),
                QStringLiteral("WHERE"),
                QStringLiteral("  pr.idProprietario= :idOperador"),
                QStringLiteral("  AND ("),
                QStringLiteral("            (SELECT COUNT(*) FROM processos_historico AS h WHERE h.idProcesso = "
                               "pr.idProcesso AND h.status = 2) = 0"),
                QStringLiteral("        AND (SELECT COUNT(*) FROM processos_historico AS h WHERE h.idProcesso = "
                               "pr.idProcesso AND h.status = 3) = 0"),
                QStringLiteral("         OR (ADDDATE((SELECT MIN(h.dtHrRegistro) FROM processos_historico AS h WHERE "
                               "h.idProcesso = pr.idProcesso AND h.status = 1), (SELECT MIN(i.praso) FROM "
                               "processos_itens AS i WHERE i.idProcesso = pr.idProcesso AND i.conclusao IS NULL)) < "
                               "CURDATE())"),
                QStringLiteral("      )"),
            }
                .join(QLatin1Char('\n')),
            {{QStringLiteral("idOperador"), IdOperadorLogado.toInt()}});
        if (q.next()) {
            qtde = q.value(0).toInt();
        }
    } catch (const Exception &e) {
        WriteErrorLog(QStringLiteral("TfrmPrincipal.TimerProcessosPendentesTimer: ") + e.message());
        return;
    }
    if (qtde <= 0) {
        return;
    }
    bMsgAtiva = true;
    if (!MDI.FindForm(QStringLiteral("TfrmManutencaoProcessos"), QString()) && AbrirManutencaoProcessos) {
        if (ShowMessageBox(QStringLiteral("Você possui processos pendentes.\r\rDeseja visualizar os processos?"),
                           QStringLiteral("Processos"), MsgFlags::Question) == MsgResult::Yes) {
            AbrirManutencaoProcessos();
        }
    }
    bMsgAtiva = false;
}

void TfrmPrincipal::TimerChkSincronizacaoTimer()
{
    TimerChkSincronizacao->stop();
    try {
        QSqlQuery q = ExecBoundQuery(*m_dm.ZConnection, QStringLiteral("SELECT\n"
                                                                       "  min(alterado) AS ultimaSinc,\n"
                                                                       "  count(*) AS qtdePendentes\n"
                                                                       "FROM sql_sync"));
        if (q.next() && !q.value(0).isNull()) {
            const QDateTime ultimaSinc = q.value(0).toDateTime();
            const int pendentes = q.value(1).toInt();
            if (ultimaSinc < Agora().addSecs(-60 * 60)) {
                TimerChkSincronizacao->setInterval(600000);
                nRegistrosPendentes = pendentes;
                m_panel2->setText(QStringLiteral("SINCRONIZAÇÃO PARADA! ") + QString::number(nRegistrosPendentes) +
                                  QStringLiteral(" REGISTROS PENDENTES!"));
                m_panel2->update();
                ShowTimedMessage(QStringLiteral("A sincronização com o servidor on-line está parada.\rPor favor "
                                                "contacte o suporte técnico.\r") +
                                     QString::number(pendentes) + QStringLiteral(" Registros pendentes."),
                                 QStringLiteral("Sincronização parada"), 5, nullptr, tmAviso);
            } else {
                TimerChkSincronizacao->setInterval(3600000);
                nRegistrosPendentes = 0;
                m_panel2->clear();
                m_panel2->update();
            }
        }
    } catch (const Exception &e) {
        WriteErrorLog(QStringLiteral("TfrmPrincipal.TimerChkSincronizacaoTimer: ") + e.message());
    }
    TimerChkSincronizacao->start();
}

void TfrmPrincipal::StatusBar1DrawPanel(QPainter &painter, const QRect &rect)
{
    if (nRegistrosPendentes < 1) {
        painter.fillRect(rect, statusBar()->palette().window());
        return;
    }
    painter.fillRect(rect, CorSincronizacaoParada());
    painter.setFont(font());
    const int recuo = qMax(1, font().pointSize());
    painter.drawText(rect.adjusted(recuo, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_panel2->text());
}

// --- Closing -----------------------------------------------------------------------------------

bool TfrmPrincipal::FormCloseQuery()
{
    const QList<QWidget *> abertas = TelasAbertas();
    if (abertas.isEmpty() || (abertas.size() == 1 && qobject_cast<TfrmLoginWindow *>(abertas.first()))) {
        return ShowMessageBox(QStringLiteral("Deseja encerrar a aplicação?"), QCoreApplication::applicationName(),
                              MsgFlags::Question) == MsgResult::Yes;
    }
    ShowMessageBox(QStringLiteral("O sistema não pode ser encerrado.\rUma ou mais telas estão abertas."), windowTitle(),
                   MsgFlags::Warning);
    return false;
}

void TfrmPrincipal::FormClose()
{
    TConexao &conexao = *m_dm.ZConnection;
    TConfigIni *ini = TConfigIni::GetInstance();
    if (ini->TEF()->AtivarTEF() && TefAtual) {
        try {
            TefAtual->FinalizarDia();
        } catch (...) {
            // The day end is the TEF client's business; closing goes on.
        }
    }
    if (ini->BackupAutomatico()) {
        const QDate hoje = QDate::currentDate();
        QDir().mkpath(ProgramFolder() + QStringLiteral("Backup"));
        TBackup backup;
        backup.Conector = &conexao;
        backup.Local = ProgramFolder() + QStringLiteral("Backup/") + conexao.Database + QStringLiteral("_autoBkp_ ") +
                       hoje.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".sql");
        backup.Execute(true);
        // The window lets anyone choose where a copy of the whole database goes: only for an
        // operator who has logged in.
        try {
            if (m_uc->Logado() && CfgText(conexao, Cfg::Backup_data) != hoje.toString(QStringLiteral("dd/MM/yyyy")) &&
                MostrarBackup) {
                MostrarBackup();
            }
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
    }
}

void TfrmPrincipal::closeEvent(QCloseEvent *event)
{
    if (!m_encerrarSemPergunta && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
