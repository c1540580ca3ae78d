#include "shell/UfraConfigSAT.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/RadioGroupEx.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "shell/UBaseForm.h"
#include "shell/UfraConfigImpressora.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString &UfraConfigSAT_Secao()
{
    static const QString secao = QStringLiteral("sat");
    return secao;
}

QString UfraConfigSAT_Texto(const char *chave, const QString &padrao)
{
    return TConfigIni::GetInstance()->ReadValue(UfraConfigSAT_Secao(), QLatin1String(chave), padrao).toString();
}

// A file value that is not a number reads as the default, as the settings object does.
int UfraConfigSAT_Inteiro(const char *chave, int padrao)
{
    int valor = padrao;
    return ConfigDispositivos::InteiroDoTexto(UfraConfigSAT_Texto(chave, QString::number(padrao)), valor) ? valor
                                                                                                          : padrao;
}

bool UfraConfigSAT_Booleano(const char *chave, bool padrao)
{
    const QString t = UfraConfigSAT_Texto(chave, padrao ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    int n = 0;
    return ConfigDispositivos::InteiroDoTexto(t, n) ? n != 0 : padrao;
}

void UfraConfigSAT_Gravar(const char *chave, const QVariant &valor)
{
    TConfigIni::GetInstance()->WriteValue(UfraConfigSAT_Secao(), QLatin1String(chave), valor);
}

// Radios by stored position; a position they do not have selects nothing.
void UfraConfigSAT_Posicao(TRadioGroupEx *r, int posicao)
{
    r->SetItemIndex(posicao >= 0 && posicao < r->Count() ? posicao : -1);
}

// Nothing chosen (a stored position no entry shows) leaves the stored value as it was.
void UfraConfigSAT_GravarPosicao(const char *chave, int posicao)
{
    if (posicao >= 0) {
        UfraConfigSAT_Gravar(chave, posicao);
    }
}

TRadioGroupEx *UfraConfigSAT_Radio(QWidget *parent, const char *nome, const QString &titulo, const QStringList &itens)
{
    auto *r = new TRadioGroupEx(parent);
    r->setObjectName(QString::fromLatin1(nome));
    r->setTitle(titulo);
    for (int i = 0; i < itens.size(); ++i) {
        r->AddItem(itens[i], i);
    }
    return r;
}

QPushButton *UfraConfigSAT_Botao(QWidget *parent, const char *nome)
{
    auto *b = new QPushButton(QStringLiteral(". . ."), parent);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

QHBoxLayout *UfraConfigSAT_ComBotao(QLineEdit *edit, QPushButton *botao)
{
    auto *h = new QHBoxLayout;
    h->addWidget(edit);
    h->addWidget(botao);
    return h;
}

QString UfraConfigSAT_ComSeparador(const QString &pasta)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

// The handlers whose failures are logged and shown, with the screen's class and the handler's name.
template <class F> void UfraConfigSAT_Protegido(const char *handler, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        try {
            WriteErrorLog(QStringLiteral("TfrmConfiguracoes.") + QLatin1String(handler) + QStringLiteral(": ") +
                              QString::fromUtf8(e.what()),
                          true);
        } catch (const std::exception &) {
            // The box has been shown; a log that cannot be written adds nothing here.
        }
    }
}

} // namespace

QString TfraConfigSAT::PadraoIntegradorInput()
{
    return SatPadraoIntegradorInput();
}

QString TfraConfigSAT::PadraoIntegradorOutput()
{
    return SatPadraoIntegradorOutput();
}

QString TfraConfigSAT::PadraoArqLog()
{
    return SatPadraoArqLog();
}

QString TfraConfigSAT::PadraoNomeDLL()
{
    return SatPadraoNomeDLL();
}

TfraConfigSAT::TfraConfigSAT(TConexao &conexao, QWidget *parent) : TAbaConfiguracao(parent), m_conexao(conexao)
{
    using ConfigDispositivos::CampoTexto;
    setObjectName(QStringLiteral("tsSAT"));
    setWindowTitle(QStringLiteral("SAT/MFe"));
    auto *layout = new QVBoxLayout(this);
    pgSAT = new QTabWidget(this);
    pgSAT->setObjectName(QStringLiteral("pgSAT"));
    layout->addWidget(pgSAT);

    // ---- "Dados"
    auto *dados = new QWidget(pgSAT);
    dados->setObjectName(QStringLiteral("tsSATDados"));
    auto *fDados = new QFormLayout(dados);
    rgEquipamento = UfraConfigSAT_Radio(dados, "rgEquipamento", QStringLiteral("Equipamento"),
                                        {QStringLiteral("Nenhum"), QStringLiteral("SAT"), QStringLiteral("MFe")});
    cbModelo = ConfigDispositivos::Lista(dados, "cbModelo",
                                         {QStringLiteral("Nenhum"), QStringLiteral("Dinâmico cdecl"),
                                          QStringLiteral("Dinâmico stdcall"), QStringLiteral("MFe Integrador XML")});
    cbAmbiente =
        ConfigDispositivos::Lista(dados, "cbAmbienteSAT", {QStringLiteral("Produção"), QStringLiteral("Homologação")});
    spnNumeroCaixa = ConfigDispositivos::Spin(dados, "spnNumeroCaixa", 1, 999);
    // Folders, files, codes and the signature are compared as written: their letters are kept.
    edtDiretorioXML = CampoTexto(dados, "edtDiretorioXML", true);
    edtIntegradorInput = CampoTexto(dados, "edtIntegradorInput", true);
    edtIntegradorOutput = CampoTexto(dados, "edtIntegradorOutput", true);
    edtArqLog = CampoTexto(dados, "edtArqLog", true);
    edtNomeDLL = CampoTexto(dados, "edtNomeDLL", true);
    edtCodigoAtivacao = CampoTexto(dados, "edtCodigoAtivacao", true, true);
    spnPaginaDeCodigo = ConfigDispositivos::Spin(dados, "spnPaginaDeCodigo", 0, 65001);
    edtVersaoEnt = CampoTexto(dados, "edtVersaoEnt");
    edtVersaoEnt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtVersaoEnt));
    edtAssinatura = CampoTexto(dados, "edtAssinatura", true);
    edtChaveAcessoValidador = CampoTexto(dados, "edtChaveAcessoValidador", true, true);
    btnCadastroMaquinetas = new QPushButton(QStringLiteral("Cadastro de Maquinetas"), dados);
    btnCadastroMaquinetas->setObjectName(QStringLiteral("btnCadastroMaquinetas"));
    cbDeliveryVFPe = new QCheckBox(QStringLiteral("Liberar Delivery VFPe"), dados);
    cbDeliveryVFPe->setObjectName(QStringLiteral("cbDeliveryVFPe"));
    auto *btnDiretorioXML = UfraConfigSAT_Botao(dados, "btnDiretorioXML");
    auto *btnIntegradorInput = UfraConfigSAT_Botao(dados, "btnIntegradorInput");
    auto *btnIntegradorOutput = UfraConfigSAT_Botao(dados, "btnIntegradorOutput");
    auto *btnArqLog = UfraConfigSAT_Botao(dados, "btnArqLog");
    auto *btnNomeDLL = UfraConfigSAT_Botao(dados, "btnNomeDLL");
    fDados->addRow(rgEquipamento);
    fDados->addRow(QStringLiteral("Modelo"), cbModelo);
    fDados->addRow(QStringLiteral("Ambiente"), cbAmbiente);
    fDados->addRow(QStringLiteral("Num.Caixa"), spnNumeroCaixa);
    fDados->addRow(QStringLiteral("Diretório XML:"), UfraConfigSAT_ComBotao(edtDiretorioXML, btnDiretorioXML));
    fDados->addRow(QStringLiteral("Integrador Input - MFe:"),
                   UfraConfigSAT_ComBotao(edtIntegradorInput, btnIntegradorInput));
    fDados->addRow(QStringLiteral("Integrador Output - MFe:"),
                   UfraConfigSAT_ComBotao(edtIntegradorOutput, btnIntegradorOutput));
    fDados->addRow(QStringLiteral("Arq.Log - SAT:"), UfraConfigSAT_ComBotao(edtArqLog, btnArqLog));
    fDados->addRow(QStringLiteral("Nome DLL - SAT:"), UfraConfigSAT_ComBotao(edtNomeDLL, btnNomeDLL));
    fDados->addRow(QStringLiteral("Código de Ativação"), edtCodigoAtivacao);
    fDados->addRow(QStringLiteral("Pág.Código:"), spnPaginaDeCodigo);
    fDados->addRow(QStringLiteral("Versão"), edtVersaoEnt);
    fDados->addRow(QStringLiteral("Assinatura"), edtAssinatura);
    fDados->addRow(QStringLiteral("Chave de Acesso do Validador - MFe"), edtChaveAcessoValidador);
    fDados->addRow(btnCadastroMaquinetas);
    fDados->addRow(cbDeliveryVFPe);
    pgSAT->addTab(dados, QStringLiteral("Dados"));

    // ---- "Rede"
    auto *rede = new QWidget(pgSAT);
    rede->setObjectName(QStringLiteral("tsSATRede"));
    auto *vRede = new QVBoxLayout(rede);
    rgRedeTipoInter = UfraConfigSAT_Radio(rede, "rgRedeTipoInter", QStringLiteral("Tipo Rede"),
                                          {QStringLiteral("ETHE"), QStringLiteral("WIFI")});
    rgRedeTipoLan = UfraConfigSAT_Radio(rede, "rgRedeTipoLan", QStringLiteral("Tipo Lan"),
                                        {QStringLiteral("DHCP"), QStringLiteral("PPPoE"), QStringLiteral("IPFIX")});
    auto *tipos = new QHBoxLayout;
    tipos->addWidget(rgRedeTipoInter);
    tipos->addWidget(rgRedeTipoLan);
    vRede->addLayout(tipos);

    grpWifi = new QGroupBox(QStringLiteral("WiFi"), rede);
    grpWifi->setObjectName(QStringLiteral("grpWifi"));
    auto *fWifi = new QFormLayout(grpWifi);
    edtRedeSSID = CampoTexto(grpWifi, "edtRedeSSID", true);
    cbRedeSeg = ConfigDispositivos::Lista(
        grpWifi, "cbRedeSeg",
        {QString(), QStringLiteral("WEP"), QStringLiteral("WPA PERSONAL"), QStringLiteral("WPA ENTERPRISE")});
    edtRedeCodigo = CampoTexto(grpWifi, "edtRedeCodigo", true, true);
    fWifi->addRow(QStringLiteral("SSID:"), edtRedeSSID);
    fWifi->addRow(QStringLiteral("Seg:"), cbRedeSeg);
    fWifi->addRow(QStringLiteral("Senha"), edtRedeCodigo);
    vRede->addWidget(grpWifi);

    grpPPPoE = new QGroupBox(QStringLiteral("PPPoE"), rede);
    grpPPPoE->setObjectName(QStringLiteral("grpPPPoE"));
    auto *fPPPoE = new QFormLayout(grpPPPoE);
    edtRedeUsuario = CampoTexto(grpPPPoE, "edtRedeUsuario", true);
    edtRedeSenha = CampoTexto(grpPPPoE, "edtRedeSenha", true, true);
    fPPPoE->addRow(QStringLiteral("Usuario"), edtRedeUsuario);
    fPPPoE->addRow(QStringLiteral("Senha"), edtRedeSenha);

    grpIPFixo = new QGroupBox(QStringLiteral("IP Fixo"), rede);
    grpIPFixo->setObjectName(QStringLiteral("grpIPFixo"));
    auto *fIP = new QFormLayout(grpIPFixo);
    edtRedeIP = CampoTexto(grpIPFixo, "edtRedeIP");
    edtRedeMask = CampoTexto(grpIPFixo, "edtRedeMask");
    edtRedeGW = CampoTexto(grpIPFixo, "edtRedeGW");
    edtRedeDNS1 = CampoTexto(grpIPFixo, "edtRedeDNS1");
    edtRedeDNS2 = CampoTexto(grpIPFixo, "edtRedeDNS2");
    fIP->addRow(QStringLiteral("IP"), edtRedeIP);
    fIP->addRow(QStringLiteral("Mask"), edtRedeMask);
    fIP->addRow(QStringLiteral("Gateway"), edtRedeGW);
    fIP->addRow(QStringLiteral("DNS1"), edtRedeDNS1);
    fIP->addRow(QStringLiteral("DNS2"), edtRedeDNS2);
    // The PPPoE and fixed-address groups share one place.
    auto *lugar = new QGridLayout;
    lugar->addWidget(grpPPPoE, 0, 0);
    lugar->addWidget(grpIPFixo, 0, 0);
    vRede->addLayout(lugar);

    auto *grpProxy = new QGroupBox(QStringLiteral("Proxy"), rede);
    grpProxy->setObjectName(QStringLiteral("grpProxy"));
    auto *fProxy = new QFormLayout(grpProxy);
    cbRedeProxy =
        ConfigDispositivos::Lista(grpProxy, "cbRedeProxy",
                                  {QStringLiteral("[0] Não usa proxy"), QStringLiteral("[1] Proxy com configuração"),
                                   QStringLiteral("[2] Proxy transparente")});
    edtProxyIp = CampoTexto(grpProxy, "edtProxyIp");
    spnProxyPorta = ConfigDispositivos::Spin(grpProxy, "spnProxyPorta", 0, 999999);
    edtProxyUsuario = CampoTexto(grpProxy, "edtProxyUsuario", true);
    edtProxySenha = CampoTexto(grpProxy, "edtProxySenha", true, true);
    fProxy->addRow(cbRedeProxy);
    fProxy->addRow(QStringLiteral("IP"), edtProxyIp);
    fProxy->addRow(QStringLiteral("Porta"), spnProxyPorta);
    fProxy->addRow(QStringLiteral("Usuario"), edtProxyUsuario);
    fProxy->addRow(QStringLiteral("Senha"), edtProxySenha);
    vRede->addWidget(grpProxy);
    vRede->addStretch();
    pgSAT->addTab(rede, QStringLiteral("Rede"));

    // ---- "Impressão"
    auto *impressao = new QWidget(pgSAT);
    impressao->setObjectName(QStringLiteral("tsSATImpressao"));
    auto *vImpressao = new QVBoxLayout(impressao);
    cbImprimeEmUmaLinha = new QCheckBox(QStringLiteral("Imprimir Item em 1 Linha"), impressao);
    cbImprimeEmUmaLinha->setObjectName(QStringLiteral("cbImprimeEmUmaLinha"));
    vImpressao->addWidget(cbImprimeEmUmaLinha);
    vImpressao->addStretch();
    pgSAT->addTab(impressao, QStringLiteral("Impressão"));

    connect(btnDiretorioXML, &QPushButton::clicked, this,
            Protegido(this, "btnDiretorioXMLClick", [this] { btnDiretorioXMLClick(); }));
    connect(btnIntegradorInput, &QPushButton::clicked, this,
            Protegido(this, "btnIntegradorInputClick", [this] { btnIntegradorInputClick(); }));
    connect(btnIntegradorOutput, &QPushButton::clicked, this,
            Protegido(this, "btnIntegradorOutputClick", [this] { btnIntegradorOutputClick(); }));
    connect(btnArqLog, &QPushButton::clicked, this, Protegido(this, "btnArqLogClick", [this] { btnArqLogClick(); }));
    connect(btnNomeDLL, &QPushButton::clicked, this, Protegido(this, "btnNomeDLLClick", [this] { btnNomeDLLClick(); }));
    connect(btnCadastroMaquinetas, &QPushButton::clicked, this, &TfraConfigSAT::CadastroMaquinetas);
    connect(rgRedeTipoInter, &TRadioGroupEx::ItemClicked, this,
            Protegido(this, "rgRedeTipoInterClick", [this] { rgRedeTipoInterClick(); }));
    connect(rgRedeTipoLan, &TRadioGroupEx::ItemClicked, this,
            Protegido(this, "rgRedeTipoLanClick", [this] { rgRedeTipoLanClick(); }));
    connect(cbRedeProxy, &QComboBox::currentIndexChanged, this,
            Protegido(this, "cbRedeProxyChange", [this] { cbRedeProxyChange(); }));
}

void TfraConfigSAT::rgRedeTipoInterClick()
{
    grpWifi->setVisible(rgRedeTipoInter->ItemIndex() == 1);
}

void TfraConfigSAT::rgRedeTipoLanClick()
{
    grpPPPoE->setVisible(rgRedeTipoLan->ItemIndex() == 1);
    grpIPFixo->setVisible(rgRedeTipoLan->ItemIndex() == 2);
}

void TfraConfigSAT::cbRedeProxyChange()
{
    UfraConfigSAT_Protegido("cbRedeProxyChange", [this] {
        const bool usa = cbRedeProxy->currentIndex() > 0;
        for (QWidget *w : std::initializer_list<QWidget *>{edtProxyIp, spnProxyPorta, edtProxyUsuario, edtProxySenha}) {
            w->setEnabled(usa);
        }
    });
}

void TfraConfigSAT::escolherPasta(QLineEdit *edit, const QString &titulo)
{
    const QString pasta = ConfigDispositivos::EscolherPasta(this, titulo);
    if (!pasta.isEmpty()) {
        edit->setText(UfraConfigSAT_ComSeparador(pasta));
    }
}

void TfraConfigSAT::btnDiretorioXMLClick()
{
    escolherPasta(edtDiretorioXML, QStringLiteral("Selecionar pasta para XML do CFe."));
}

void TfraConfigSAT::btnIntegradorInputClick()
{
    escolherPasta(edtIntegradorInput, QStringLiteral("Selecionar pasta Input do Integrador."));
}

void TfraConfigSAT::btnIntegradorOutputClick()
{
    escolherPasta(edtIntegradorOutput, QStringLiteral("Selecionar pasta Output do Integrador."));
}

void TfraConfigSAT::btnArqLogClick()
{
    UfraConfigSAT_Protegido("btnArqLogClick", [this] {
        const QString pasta = ConfigDispositivos::EscolherPasta(
            this, QStringLiteral("Selecionar pasta para gravação do arquivo de log."));
        if (!pasta.isEmpty()) {
            edtArqLog->setText(UfraConfigSAT_ComSeparador(pasta) + QStringLiteral("Sat.txt"));
        }
    });
}

void TfraConfigSAT::btnNomeDLLClick()
{
    UfraConfigSAT_Protegido("btnNomeDLLClick", [this] {
        const QString arquivo = ConfigDispositivos::EscolherArquivo(this, QStringLiteral("DLL do SAT"),
                                                                    QStringLiteral("Biblioteca do SAT (*.so *.so.*)"));
        if (!arquivo.isEmpty()) {
            edtNomeDLL->setText(arquivo);
        }
    });
}

void TfraConfigSAT::Carregar()
{
    ConfigDispositivos::Posicao(cbModelo, UfraConfigSAT_Inteiro("Sat_Modelo", 1));
    UfraConfigSAT_Posicao(rgEquipamento, UfraConfigSAT_Inteiro("Sat_EquipamentoSAT", 0));
    edtDiretorioXML->setText(CfgText(m_conexao, Cfg::SAT_Sat_DiretorioXML));
    edtIntegradorInput->setText(UfraConfigSAT_Texto("Sat_IntegradorInput", PadraoIntegradorInput()));
    edtIntegradorOutput->setText(UfraConfigSAT_Texto("Sat_IntegradorOutput", PadraoIntegradorOutput()));
    edtArqLog->setText(UfraConfigSAT_Texto("Sat_ArqLog", PadraoArqLog()));
    edtNomeDLL->setText(UfraConfigSAT_Texto("Sat_NomeDll", PadraoNomeDLL()));
    edtCodigoAtivacao->setText(UfraConfigSAT_Texto("Sat_CodAtiv", QString()));
    spnNumeroCaixa->setValue(UfraConfigSAT_Inteiro("Sat_NumeroCaixa", 0));
    ConfigDispositivos::Posicao(cbAmbiente, CfgInt(m_conexao, Cfg::SAT_Sat_TpAmb));
    spnPaginaDeCodigo->setValue(CfgInt(m_conexao, Cfg::SAT_Sat_PaginaDeCodigo));
    edtVersaoEnt->setText(CfgText(m_conexao, Cfg::SAT_Sat_versaoDadosEnt));
    edtAssinatura->setText(CfgText(m_conexao, Cfg::SAT_assinatura));
    edtChaveAcessoValidador->setText(CfgText(m_conexao, Cfg::SAT_Sat_ChaveAcessoValidador));

    UfraConfigSAT_Posicao(rgRedeTipoInter, UfraConfigSAT_Inteiro("Rede_TipoInter", 0));
    UfraConfigSAT_Posicao(rgRedeTipoLan, UfraConfigSAT_Inteiro("Lan_Tipo", 0));
    edtRedeSSID->setText(UfraConfigSAT_Texto("Rede_Ssid", QString()));
    ConfigDispositivos::Posicao(cbRedeSeg, UfraConfigSAT_Inteiro("Rede_CriptWifi", 0));
    edtRedeCodigo->setText(UfraConfigSAT_Texto("Rede_Codigo", QString()));
    edtRedeIP->setText(UfraConfigSAT_Texto("Lan_IP", QString()));
    edtRedeMask->setText(UfraConfigSAT_Texto("Lan_Mask", QString()));
    edtRedeGW->setText(UfraConfigSAT_Texto("Lan_GW", QString()));
    edtRedeDNS1->setText(UfraConfigSAT_Texto("Lan_DNS1", QString()));
    edtRedeDNS2->setText(UfraConfigSAT_Texto("Lan_DNS2", QString()));
    edtRedeUsuario->setText(UfraConfigSAT_Texto("Rede_Usuario", QString()));
    edtRedeSenha->setText(UfraConfigSAT_Texto("Rede_Senha", QString()));
    ConfigDispositivos::Posicao(cbRedeProxy, UfraConfigSAT_Inteiro("Proxy_Proxy", 0));
    edtProxyIp->setText(UfraConfigSAT_Texto("Proxy_Ip", QString()));
    spnProxyPorta->setValue(UfraConfigSAT_Inteiro("Proxy_Porta", 0));
    edtProxyUsuario->setText(UfraConfigSAT_Texto("Proxy_Usuario", QString()));
    edtProxySenha->setText(UfraConfigSAT_Texto("Proxy_Senha", QString()));

    cbImprimeEmUmaLinha->setChecked(UfraConfigSAT_Booleano("Impressao_ImprimeEmUmaLinha", false));
    cbDeliveryVFPe->setChecked(CfgBool(m_conexao, Cfg::SAT_DeliveryVFPe));

    rgRedeTipoInterClick();
    rgRedeTipoLanClick();
    cbRedeProxyChange();
}

bool TfraConfigSAT::Validar(QString &, QWidget *&)
{
    // Spins are bounded, lists fixed and texts free: nothing here can refuse the save.
    return true;
}

void TfraConfigSAT::Gravar()
{
    // Every value is written whatever the chosen device, so a device not in use keeps its settings.
    UfraConfigSAT_GravarPosicao("Sat_EquipamentoSAT", rgEquipamento->ItemIndex());
    UfraConfigSAT_GravarPosicao("Sat_Modelo", cbModelo->currentIndex());
    SetCfgText(m_conexao, Cfg::SAT_Sat_DiretorioXML, edtDiretorioXML->text());
    UfraConfigSAT_Gravar("Sat_IntegradorInput", edtIntegradorInput->text());
    UfraConfigSAT_Gravar("Sat_IntegradorOutput", edtIntegradorOutput->text());
    UfraConfigSAT_Gravar("Sat_ArqLog", edtArqLog->text());
    UfraConfigSAT_Gravar("Sat_NomeDll", edtNomeDLL->text());
    UfraConfigSAT_Gravar("Sat_CodAtiv", edtCodigoAtivacao->text());
    UfraConfigSAT_Gravar("Sat_NumeroCaixa", spnNumeroCaixa->value());
    if (cbAmbiente->currentIndex() >= 0) {
        SetCfgInt(m_conexao, Cfg::SAT_Sat_TpAmb, cbAmbiente->currentIndex());
    }
    SetCfgInt(m_conexao, Cfg::SAT_Sat_PaginaDeCodigo, spnPaginaDeCodigo->value());
    SetCfgText(m_conexao, Cfg::SAT_Sat_versaoDadosEnt, edtVersaoEnt->text());
    SetCfgText(m_conexao, Cfg::SAT_assinatura, edtAssinatura->text());
    SetCfgText(m_conexao, Cfg::SAT_Sat_ChaveAcessoValidador, edtChaveAcessoValidador->text());

    UfraConfigSAT_GravarPosicao("Rede_TipoInter", rgRedeTipoInter->ItemIndex());
    UfraConfigSAT_GravarPosicao("Lan_Tipo", rgRedeTipoLan->ItemIndex());
    UfraConfigSAT_Gravar("Rede_Ssid", edtRedeSSID->text());
    UfraConfigSAT_GravarPosicao("Rede_CriptWifi", cbRedeSeg->currentIndex());
    UfraConfigSAT_Gravar("Rede_Codigo", edtRedeCodigo->text());
    UfraConfigSAT_Gravar("Lan_IP", edtRedeIP->text());
    UfraConfigSAT_Gravar("Lan_Mask", edtRedeMask->text());
    UfraConfigSAT_Gravar("Lan_GW", edtRedeGW->text());
    UfraConfigSAT_Gravar("Lan_DNS1", edtRedeDNS1->text());
    UfraConfigSAT_Gravar("Lan_DNS2", edtRedeDNS2->text());
    UfraConfigSAT_Gravar("Rede_Usuario", edtRedeUsuario->text());
    UfraConfigSAT_Gravar("Rede_Senha", edtRedeSenha->text());
    UfraConfigSAT_GravarPosicao("Proxy_Proxy", cbRedeProxy->currentIndex());
    UfraConfigSAT_Gravar("Proxy_Ip", edtProxyIp->text());
    UfraConfigSAT_Gravar("Proxy_Porta", spnProxyPorta->value());
    UfraConfigSAT_Gravar("Proxy_Usuario", edtProxyUsuario->text());
    UfraConfigSAT_Gravar("Proxy_Senha", edtProxySenha->text());

    UfraConfigSAT_Gravar("Impressao_ImprimeEmUmaLinha", cbImprimeEmUmaLinha->isChecked());
    SetCfgBool(m_conexao, Cfg::SAT_DeliveryVFPe, cbDeliveryVFPe->isChecked());
}
