#include "shell/ui/UfrmConfiguracoes.h"

#include "shell/ui/UfraConfigBalanca.h"
#include "shell/ui/UfraConfigImpressora.h"
#include "shell/ui/UfraConfigRecarga.h"
#include "shell/ui/UfraConfigSAT.h"
#include "shell/ui/UfraConfigTEF.h"

#include "core/UGancho.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/TextHelpersWidgets.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/ui/UAbaConfiguracao.h"
#include "shell/ui/UBaseForm.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfraConfigComum.h"
#include "shell/ui/UfraConfigConexao.h"
#include "shell/ui/UfraConfigEmpresa.h"
#include "shell/ui/UfraConfigGeral.h"
#include "shell/ui/UfraConfigNFe.h"

#include <memory>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// The settings file as it was before a save, so that a failed save can put it back.
struct UfrmConfiguracoes_CopiaArquivo
{
    QString nome;
    std::optional<QByteArray> conteudo; // none: the file did not exist

    static UfrmConfiguracoes_CopiaArquivo Tirar()
    {
        TConfigIni::GetInstance(); // fixes the file's name
        UfrmConfiguracoes_CopiaArquivo c;
        c.nome = ConfigFileName();
        QFile f(c.nome);
        if (f.open(QIODevice::ReadOnly)) {
            c.conteudo = f.readAll();
        }
        return c;
    }

    // Writes the old text back and has the settings objects read it again.
    void Restaurar() const
    {
        if (!conteudo) {
            QFile::remove(nome);
        } else {
            QSaveFile f(nome);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(*conteudo);
                f.commit();
            }
        }
        TConfigIni::DeleteInstance();
    }
};

QString UfrmConfiguracoes_Campo(const TDataSet &empresa, const char *coluna)
{
    return UfraConfig_Texto(empresa, QLatin1String(coluna));
}

int UfrmConfiguracoes_Numero(const TDataSet &empresa, const char *coluna)
{
    return UfraConfig_Texto(empresa, QLatin1String(coluna)).toInt();
}

} // namespace

TfrmConfiguracoes::TfrmConfiguracoes(QWidget *parent) : QWidget(parent)
{
    if (!DM1) {
        throw Exception(QStringLiteral("TfrmConfiguracoes.Create: o módulo de dados não foi criado."));
    }
    setObjectName(QStringLiteral("frmConfiguracoes"));
    setWindowTitle(UfraConfig_Titulo);
    setMinimumSize(570, 635);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(13);
    setFont(fonte);

    m_conexao = DM1->ZConnection;
    m_mestre = DM1->zqEmpresa;

    auto *layout = new QVBoxLayout(this);
    m_abas = new QTabWidget(this);
    m_abas->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_abas, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    m_btnOk = new QPushButton(QStringLiteral("Salvar"), this);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    m_btnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    m_btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    m_btnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    botoes->addWidget(m_btnOk);
    botoes->addWidget(m_btnCancel);
    layout->addLayout(botoes);
    connect(m_btnOk, &QPushButton::clicked, this, Protegido(this, "BtnOkClick", [this] { Salvar(); }));
    connect(m_btnCancel, &QPushButton::clicked, this, Protegido(this, "BtnCancelClick", [this] { Cancelar(); }));

    auto *empresa = new TfraConfigEmpresa(m_mestre, *m_conexao);
    InserirAba(AbaEmpresa, empresa, QStringLiteral("Cadastro da Empresa"));
    InserirAba(AbaContador, new TfraConfigContador(m_mestre, *m_conexao), QStringLiteral("Contador"));
    InserirAba(AbaConexao, new TfraConfigConexao(*m_conexao), QStringLiteral("Conexão"));
    InserirAba(AbaNFe, new TfraConfigNFe(m_mestre, *m_conexao), QStringLiteral("NF-e/ NFC-e/MDF-e"));
    InserirAba(AbaNFSe, new TfraConfigNFSe(m_mestre, *m_conexao, [empresa] { return empresa->CodCidade(); }),
               QStringLiteral("NFSe"));
    InserirAba(AbaGeral, new TfraConfigGeral(*m_conexao), QStringLiteral("Geral"));
    // The device and service tabs, in increasing order of their TIndiceAba.
    auto *sat = new TfraConfigSAT(*m_conexao);
    connect(sat, &TfraConfigSAT::CadastroMaquinetas, this, Protegido(this, "btnCadastroMaquinetasClick", [] {
                if (!AbrirCadastroMaquinetas) {
                    AvisarGanchoAusente(QStringLiteral("O cadastro de maquinetas"), QStringLiteral("Configurações"));
                    return;
                }
                AbrirCadastroMaquinetas();
            }));
    InserirAba(AbaSAT, sat, QStringLiteral("SAT/MFe"));
    InserirAba(AbaMiniImpressora, new TfraConfigImpressora, QStringLiteral("MINI-IMPRESSORA"));
    InserirAba(AbaRecarga, new TfraConfigRecarga(*m_conexao), QStringLiteral("Recarga on-line"));
    InserirAba(AbaTEF, new TfraConfigTEF(*m_conexao), QStringLiteral("TEF"));
    InserirAba(AbaBalanca, new TfraConfigBalanca, QStringLiteral("Balança"));
}

TfrmConfiguracoes::~TfrmConfiguracoes() = default;

void TfrmConfiguracoes::InserirAba(int indice, TAbaConfiguracao *aba, const QString &titulo)
{
    m_abas->insertTab(qBound(0, indice, m_abas->count()), aba, titulo);
}

QList<TAbaConfiguracao *> TfrmConfiguracoes::abas() const
{
    QList<TAbaConfiguracao *> lista;
    for (int i = 0; i < m_abas->count(); ++i) {
        // Pages that are not settings tabs take no part in loading and saving.
        if (auto *aba = dynamic_cast<TAbaConfiguracao *>(m_abas->widget(i))) {
            lista << aba;
        }
    }
    return lista;
}

void TfrmConfiguracoes::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_carregado || event->spontaneous()) {
        return;
    }
    m_carregado = true;
    try {
        carregar();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfraConfig_Titulo, MsgFlags::Error);
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), UfraConfig_Titulo, MsgFlags::Error);
    }
}

void TfrmConfiguracoes::carregar()
{
    UfraConfig_EditarLinha(*m_mestre);
    for (TAbaConfiguracao *aba : abas()) {
        aba->Carregar();
    }
}

bool TfrmConfiguracoes::Salvar()
{
    // Every check runs before any store is touched.
    for (TAbaConfiguracao *aba : abas()) {
        QString erro;
        QWidget *foco = nullptr;
        if (!aba->Validar(erro, foco)) {
            m_abas->setCurrentWidget(aba);
            if (!erro.isEmpty()) {
                ShowMessageBox(erro, UfraConfig_Titulo, MsgFlags::Error);
            }
            SetFocusSafe(foco);
            return false;
        }
    }
    m_btnOk->setFocus();

    const UfrmConfiguracoes_CopiaArquivo copia = UfrmConfiguracoes_CopiaArquivo::Tirar();
    std::unique_ptr<TUnidadeTrabalho> unidade;
    auto desfazer = [&] {
        try {
            if (unidade) {
                unidade->Desfazer();
            }
        } catch (const Exception &e) {
            WriteErrorLog(QStringLiteral("TfrmConfiguracoes.Salvar: ") + e.message());
        }
        copia.Restaurar();
    };
    try {
        unidade = std::make_unique<TUnidadeTrabalho>(*m_conexao);
        if (m_mestre->State() == TDataSetState::dsBrowse) {
            // After a save that failed at the commit: the row is edited again from the controls.
            m_mestre->Edit();
        }
        for (TAbaConfiguracao *aba : abas()) {
            aba->Gravar();
        }
        if (!ValidateAndPost(*m_mestre)) {
            desfazer();
            return false;
        }
        unidade->Confirmar();
    } catch (const Exception &e) {
        desfazer();
        ShowMessageBox(e.message(), UfraConfig_Titulo, MsgFlags::Error);
        return false;
    } catch (const std::exception &e) {
        desfazer();
        ShowMessageBox(QString::fromUtf8(e.what()), UfraConfig_Titulo, MsgFlags::Error);
        return false;
    }
    AtualizarEmpresaGlobal(*m_mestre);
    avisarPendenciasNFCe();
    close();
    return true;
}

void TfrmConfiguracoes::avisarPendenciasNFCe()
{
    try {
        if (!CfgBool(*m_conexao, Cfg::NFCe_ativado)) {
            return;
        }
        if (!PendenciasNFCe) {
            AvisarGanchoAusente(QStringLiteral("A verificação do que falta para a NFC-e"), UfraConfig_Titulo);
            return;
        }
        const QString mensagem = PendenciasNFCe(*m_conexao);
        if (!mensagem.isEmpty()) {
            ShowMessageBox(mensagem, UfraConfig_Titulo, MsgFlags::Warning);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfraConfig_Titulo, MsgFlags::Error);
    }
}

void TfrmConfiguracoes::Cancelar()
{
    close();
}

void TfrmConfiguracoes::closeEvent(QCloseEvent *event)
{
    if (m_fechando) {
        event->accept();
        return;
    }
    m_fechando = true;
    if (m_mestre->State() == TDataSetState::dsEdit || m_mestre->State() == TDataSetState::dsInsert) {
        m_mestre->Cancel();
    }
    try {
        // What the screen left written is kept; committed unless another screen has work pending.
        TUnidadeTrabalho(*m_conexao).Confirmar();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfraConfig_Titulo, MsgFlags::Error);
    }
    event->accept();
    MDI.ApagaForm(this);
}

void TfrmConfiguracoes::AtualizarEmpresaGlobal(const TDataSet &e)
{
    Empresa.RazaoSocial = UfrmConfiguracoes_Campo(e, "razaoSocial");
    Empresa.NomeFantasia = UfrmConfiguracoes_Campo(e, "nomeFantasia");
    Empresa.CNPJ = UfrmConfiguracoes_Campo(e, "cnpj");
    Empresa.CPF = UfrmConfiguracoes_Campo(e, "cpf");
    Empresa.IE = UfrmConfiguracoes_Campo(e, "ie");
    Empresa.IM = UfrmConfiguracoes_Campo(e, "im");
    Empresa.CNAE = UfrmConfiguracoes_Campo(e, "cnae");
    Empresa.Suframa = UfrmConfiguracoes_Campo(e, "suframa");
    Empresa.Perfil = UfrmConfiguracoes_Campo(e, "perfil");
    Empresa.TpAtividade = UfrmConfiguracoes_Campo(e, "tpAtividade");
    Empresa.DiaPagamentoICMS = UfrmConfiguracoes_Numero(e, "diaPagamentoICMS");
    Empresa.CodigoReceita = UfrmConfiguracoes_Campo(e, "codigoReceita");
    Empresa.CRT = UfrmConfiguracoes_Numero(e, "crt");
    Empresa.Lucro = UfrmConfiguracoes_Campo(e, "lucro");
    Empresa.CodCidade = UfrmConfiguracoes_Campo(e, "codCidade");
    Empresa.UF = UfrmConfiguracoes_Campo(e, "uf");
    Empresa.Cidade = UfrmConfiguracoes_Campo(e, "cidade");
    Empresa.Bairro = UfrmConfiguracoes_Campo(e, "bairro");
    Empresa.Logradouro = UfrmConfiguracoes_Campo(e, "logradouro");
    Empresa.Numero = UfrmConfiguracoes_Campo(e, "numero");
    Empresa.Complemento = UfrmConfiguracoes_Campo(e, "complemento");
    Empresa.CEP = UfrmConfiguracoes_Campo(e, "cep");
    Empresa.Tel = UfrmConfiguracoes_Campo(e, "tel");
    Empresa.Email = UfrmConfiguracoes_Campo(e, "email");
    Empresa.HomePage = UfrmConfiguracoes_Campo(e, "homePage");
    Empresa.Ambiente = UfrmConfiguracoes_Numero(e, "ambiente");
    Empresa.Aguardando = UfrmConfiguracoes_Campo(e, "aguardando");
    Empresa.Enviar = UfrmConfiguracoes_Campo(e, "enviar");
    Empresa.Enviadas = UfrmConfiguracoes_Campo(e, "enviadas");
    Empresa.Retorno = UfrmConfiguracoes_Campo(e, "retorno");
    Empresa.Recusadas = UfrmConfiguracoes_Campo(e, "recusadas");
    Empresa.TributacaoIss = UfrmConfiguracoes_Numero(e, "tributacaoIss");
    Empresa.PastaISS = UfrmConfiguracoes_Campo(e, "pastaISS");
    Empresa.CnaeSecundarios = UfrmConfiguracoes_Campo(e, "cnaeSecundarios");
    TContador &c = Empresa.Contador;
    c.Nome = UfrmConfiguracoes_Campo(e, "contadorNome");
    c.CPF = UfrmConfiguracoes_Campo(e, "contadorCpf");
    c.CRC = UfrmConfiguracoes_Campo(e, "contadorCrc");
    c.CNPJ = UfrmConfiguracoes_Campo(e, "contadorCnpj");
    c.CodCidade = UfrmConfiguracoes_Campo(e, "contadorCodCidade");
    c.UF = UfrmConfiguracoes_Campo(e, "contadoruf");
    c.Cidade = UfrmConfiguracoes_Campo(e, "contadorcidade");
    c.Bairro = UfrmConfiguracoes_Campo(e, "contadorBairro");
    c.Logradouro = UfrmConfiguracoes_Campo(e, "contadorLogradouro");
    c.Numero = UfrmConfiguracoes_Campo(e, "contadorNumero");
    c.Complemento = UfrmConfiguracoes_Campo(e, "contadorComplemento");
    c.CEP = UfrmConfiguracoes_Campo(e, "contadorCep");
    c.Tel = UfrmConfiguracoes_Campo(e, "contadorTel");
    c.Fax = UfrmConfiguracoes_Campo(e, "contadorFax");
    c.EMail = UfrmConfiguracoes_Campo(e, "contadorEMail");
    Empresa.IdToken = UfrmConfiguracoes_Campo(e, "idToken");
    Empresa.CSC = UfrmConfiguracoes_Campo(e, "csc");
}
