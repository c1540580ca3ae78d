#include "shell/ui/UfraConfigNFe.h"

#include "core/ui/EditEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "shell/ui/UBaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// Refuses every external resource a document may name (entities, DTDs): the reader must never
// open a file or an address that the document chose.
xmlParserInputPtr UfraConfigNFe_SemEntidades(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

// The element's own text and CDATA children; entity references are left out, not expanded.
QString UfraConfigNFe_Texto(xmlNodePtr elemento)
{
    QByteArray texto;
    for (xmlNodePtr n = elemento->children; n; n = n->next) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
            texto += reinterpret_cast<const char *>(n->content);
        }
    }
    return QString::fromUtf8(texto).trimmed();
}

QSpinBox *UfraConfigNFe_Spin(QWidget *parent, const char *nome, int minimo, int maximo)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(nome));
    s->setRange(minimo, maximo);
    return s;
}

QPushButton *UfraConfigNFe_Botao(QWidget *parent, const char *nome, const QString &texto = QStringLiteral(". . ."))
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(QLatin1String(nome));
    if (texto == QLatin1String(". . .")) {
        b->setFixedWidth(40);
    }
    return b;
}

// A folder chosen by the operator followed by a backslash, unless it ends with one already
// and `sempre` is off; empty when the chooser was cancelled.
QString UfraConfigNFe_Pasta(const QString &titulo, bool sempre)
{
    const QString pasta = UfraConfig_EscolherPasta(titulo);
    if (pasta.isEmpty()) {
        return QString();
    }
    if (!sempre && pasta.endsWith(QLatin1Char('\\'))) {
        return pasta;
    }
    return pasta + QLatin1Char('\\');
}

} // namespace

TConfigUniNFe LerConfigUniNFe(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("LerConfigUniNFe: ") + f.errorString());
    }
    const QByteArray conteudo = f.readAll();

    const xmlExternalEntityLoader anterior = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(UfraConfigNFe_SemEntidades);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    // No NOENT (entities stay unexpanded), no DTDLOAD/DTDATTR/DTDVALID (no outside DTD), no network.
    xmlDocPtr doc = ctxt ? xmlCtxtReadMemory(ctxt, conteudo.constData(), int(conteudo.size()), nullptr, nullptr,
                                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)
                         : nullptr;
    xmlSetExternalEntityLoader(anterior);
    if (!doc || !ctxt->wellFormed) {
        const QString motivo = ctxt && ctxt->lastError.message ? QString::fromUtf8(ctxt->lastError.message).trimmed()
                                                               : QStringLiteral("documento XML inválido");
        if (doc) {
            xmlFreeDoc(doc);
        }
        if (ctxt) {
            xmlFreeParserCtxt(ctxt);
        }
        throw Exception(QStringLiteral("LerConfigUniNFe: ") + motivo);
    }
    xmlFreeParserCtxt(ctxt);

    TConfigUniNFe cfg;
    const xmlNodePtr raiz = xmlDocGetRootElement(doc);
    for (xmlNodePtr n = raiz ? raiz->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(n->name));
        QString *destino = nome == QLatin1String("PastaXmlEnviado")       ? &cfg.PastaXmlEnviado
                           : nome == QLatin1String("PastaXmlEnvio")       ? &cfg.PastaXmlEnvio
                           : nome == QLatin1String("PastaXmlRetorno")     ? &cfg.PastaXmlRetorno
                           : nome == QLatin1String("PastaXmlErro")        ? &cfg.PastaXmlErro
                           : nome == QLatin1String("diretorioSalvarComo") ? &cfg.diretorioSalvarComo
                                                                          : nullptr;
        if (destino && destino->isEmpty()) {
            *destino = UfraConfigNFe_Texto(n);
        }
    }
    xmlFreeDoc(doc);
    return cfg;
}

QString FormatoPastaUniNFe(const QString &diretorioSalvarComo)
{
    QString f = diretorioSalvarComo;
    f.replace(QStringLiteral("A"), QStringLiteral("yyyy"), Qt::CaseInsensitive);
    f.replace(QStringLiteral("M"), QStringLiteral("mm"), Qt::CaseInsensitive);
    f.replace(QStringLiteral("D"), QStringLiteral("dd"), Qt::CaseInsensitive);
    return f.toLower();
}

// ---- NF-e/ NFC-e/MDF-e

TfraConfigNFe::TfraConfigNFe(TDataSet *empresa, TConexao &conexao, QWidget *parent)
    : TAbaConfiguracao(parent), m_empresa(empresa), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsNFe"));
    auto *layout = new QVBoxLayout(UfraConfig_Conteudo(this));

    auto *rgEmissorNFe = new QGroupBox(QStringLiteral("Emissor NFe"), this);
    rgEmissorNFe->setObjectName(QStringLiteral("rgEmissorNFe"));
    auto *linhaEmissor = new QHBoxLayout(rgEmissorNFe);
    const char *nomes[] = {"rbEmissorProprio", "rbEmissorUniNFe", "rbEmissorMonitor"};
    const QString textos[] = {QStringLiteral("Próprio"), QStringLiteral("UniNFe"), QStringLiteral("Monitor")};
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(textos[i], rgEmissorNFe);
        rb->setObjectName(QLatin1String(nomes[i]));
        linhaEmissor->addWidget(rb);
        m_emissores << rb;
        connect(rb, &QRadioButton::clicked, this,
                Protegido(this, "rgEmissorNFeClick", [this] { rgEmissorNFeClick(); }));
    }
    layout->addWidget(rgEmissorNFe);

    auto *form = new QFormLayout;
    layout->addLayout(form);
    edtCNAE = UfraConfig_Edit(this, "edtCNAE");
    edtCNAE->setToolTip(QStringLiteral("Classificação Nacional de Atividades Econômicas"));
    m_campos.Add(edtCNAE, QStringLiteral("cnae"));
    auto *btnCnae = UfraConfigNFe_Botao(this, "BitBtn9");
    connect(btnCnae, &QPushButton::clicked, this, Protegido(this, "BitBtn9Click", [this] { BitBtn9Click(); }));
    UfraConfig_Linha(form, QStringLiteral("CNAE Principal"), edtCNAE, btnCnae);
    cbAmbiente =
        UfraConfig_Lista(this, "cbAmbiente", {QStringLiteral("[1] Produção"), QStringLiteral("[2] Homologação")});
    UfraConfig_Linha(form, QStringLiteral("Ambiente"), cbAmbiente);

    struct Pasta
    {
        TEditEx **edit;
        QPushButton **botao;
        const char *nomeEdit;
        const char *nomeBotao;
        const char *coluna;
        const char *rotulo;
        const char *titulo;
    };
    QPushButton *btnEnviadas = nullptr;
    QPushButton *btnRetorno = nullptr;
    const Pasta pastas[] = {
        {&edtAguardando, &btnAgardando, "edtAguardando", "btnAgardando", "aguardando", "Aguardando",
         "Selecionar pasta para NFEs aguardando envio."},
        {&edtEnviar, &btnEnviar, "edtEnviar", "btnEnviar", "enviar", "Enviar", "Selecionar pasta para NFEs a enviar."},
        {&edtEnviadas, &btnEnviadas, "edtEnviadas", "btnEnviadas", "enviadas", "Enviadas",
         "Selecionar pasta para NFEs enviadas."},
        {&edtRetorno, &btnRetorno, "edtRetorno", "btnRetorno", "retorno", "Retorno", "Selecionar pasta retorno."},
        {&edtRecusadas, &btnRecusadas, "edtRecusadas", "btnRecusadas", "recusadas", "Recusadas",
         "Selecionar pasta para recusa de NFEs."},
    };
    for (const Pasta &p : pastas) {
        // Folder paths keep their case.
        *p.edit = UfraConfig_Edit(this, p.nomeEdit, true);
        *p.botao = UfraConfigNFe_Botao(this, p.nomeBotao);
        m_campos.Add(*p.edit, QLatin1String(p.coluna));
        TEditEx *edit = *p.edit;
        const QString titulo = QString::fromUtf8(p.titulo);
        connect(*p.botao, &QPushButton::clicked, this,
                Protegido(this, "BtnPastaClick", [this, edit, titulo] { pasta(edit, titulo); }));
        auto *linha = new QHBoxLayout;
        linha->addWidget(edit, 1);
        linha->addWidget(*p.botao);
        auto *rotulo = new QLabel(QString::fromUtf8(p.rotulo), this);
        if (edit == edtAguardando) {
            lblAguardando = rotulo;
            lblAguardando->setObjectName(QStringLiteral("lblAguardando"));
        }
        form->addRow(rotulo, linha);
    }

    edtPrazoCancelamento = UfraConfig_Edit(this, "edtPrazoCancelamento");
    edtPrazoCancelamento->setValidator(new QIntValidator(0, 999999, edtPrazoCancelamento));
    UfraConfig_Linha(form, QStringLiteral("Prazo cancel. (hs)"), edtPrazoCancelamento);
    edtFormatoPasta = UfraConfig_Edit(this, "edtFormatoPasta", true);
    UfraConfig_Linha(form, QStringLiteral("Formato pasta"), edtFormatoPasta);
    btnImportarConfigUniNfe =
        UfraConfigNFe_Botao(this, "btnImportarConfigUniNfe", QStringLiteral("Importar Configurações do UniNFe"));
    connect(btnImportarConfigUniNfe, &QPushButton::clicked, this,
            Protegido(this, "btnImportarConfigUniNfeClick", [this] { btnImportarConfigUniNfeClick(); }));
    layout->addWidget(btnImportarConfigUniNfe);

    auto *gbImpostos = new QGroupBox(QStringLiteral("Informar impostos de saída manualmente para:"), this);
    auto *gradeImpostos = new QGridLayout(gbImpostos);
    const char *impostos[][2] = {{"cbImpSaidaIcms", "ICMS"},
                                 {"cbImpSaidaIcmsSt", "ICMS ST"},
                                 {"cbImpSaidaFcp", "FCP"},
                                 {"cbImpSaidaFcpSt", "FCP ST"},
                                 {"cbImpSaidaFcpStRet", "FCP ST Ret"},
                                 {"cbSaidaPis", "PIS"},
                                 {"cbSaidaCofins", "COFINS"},
                                 {"cbSaidaIpi", "IPI"}};
    for (int i = 0; i < 8; ++i) {
        auto *c = new QCheckBox(QString::fromUtf8(impostos[i][1]), gbImpostos);
        c->setObjectName(QLatin1String(impostos[i][0]));
        gradeImpostos->addWidget(c, i / 4, i % 4);
        m_impostos << c;
    }
    layout->addWidget(gbImpostos);

    cbNFCe = new QCheckBox(QStringLiteral("Usar NFC-e"), this);
    cbNFCe->setObjectName(QStringLiteral("cbNFCe"));
    connect(cbNFCe, &QCheckBox::clicked, this, Protegido(this, "cbNFCeClick", [this] { cbNFCeClick(); }));
    layout->addWidget(cbNFCe);
    gbNFCe = new QGroupBox(this);
    gbNFCe->setObjectName(QStringLiteral("gbNFCe"));
    auto *formNFCe = new QFormLayout(gbNFCe);
    edtIdToken = UfraConfig_Edit(gbNFCe, "edtIdToken");
    edtCSC = UfraConfig_Edit(gbNFCe, "edtCSC");
    edtCSC->setEchoMode(QLineEdit::Password);
    m_campos.Add(edtIdToken, QStringLiteral("idToken"));
    cbNatOp = UfraConfig_Lista(
        gbNFCe, "cbNatOp",
        ListFromQuery(m_conexao.Db(),
                      QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'S' ORDER BY descricao"),
                      QStringLiteral("idNatOp"), false, QStringLiteral("Sem Nat. Op."), QStringLiteral("descricao")));
    formNFCe->addRow(QStringLiteral("Id Token"), edtIdToken);
    formNFCe->addRow(QStringLiteral("CSC"), edtCSC);
    formNFCe->addRow(QStringLiteral("Natureza de Operação"), cbNatOp);
    layout->addWidget(gbNFCe);

    auto *gbRetorno = new QGroupBox(QStringLiteral("Retorno de Envio de NFe"), this);
    auto *formRetorno = new QFormLayout(gbRetorno);
    cbAjustarAguardar = new QCheckBox(QStringLiteral("Ajustar Automaticamente prop. \"Aguardar\""), gbRetorno);
    cbAjustarAguardar->setObjectName(QStringLiteral("cbAjustarAguardar"));
    formRetorno->addRow(cbAjustarAguardar);
    edtAguardar = UfraConfigNFe_Spin(gbRetorno, "edtAguardar", 100, 300000);
    edtAguardar->setToolTip(QStringLiteral("Aguardar quantos segundos para primeira consulta de retorno de envio"));
    edtTentativas = UfraConfigNFe_Spin(gbRetorno, "edtTentativas", 1, 20);
    edtIntervalo = UfraConfigNFe_Spin(gbRetorno, "edtIntervalo", 100, 1000);
    edtTimeOut = UfraConfigNFe_Spin(gbRetorno, "edtTimeOut", 1000, 300000);
    formRetorno->addRow(QStringLiteral("Aguardar"), edtAguardar);
    formRetorno->addRow(QStringLiteral("Tentativas"), edtTentativas);
    formRetorno->addRow(QStringLiteral("Intervalo"), edtIntervalo);
    formRetorno->addRow(QStringLiteral("TimeOut"), edtTimeOut);
    cbVersaoNFCe = UfraConfig_Lista(gbRetorno, "cbVersaoNFCe", {QStringLiteral("3.10"), QStringLiteral("4.00")});
    formRetorno->addRow(QStringLiteral("Versão NFCe"), cbVersaoNFCe);
    cbSSLType = UfraConfig_Lista(gbRetorno, "cbSSLType",
                                 {QStringLiteral("LT_all"), QStringLiteral("LT_SSLv2"), QStringLiteral("LT_SSLv3"),
                                  QStringLiteral("LT_TLSv1"), QStringLiteral("LT_TLSv1_1"),
                                  QStringLiteral("LT_TLSv1_2"), QStringLiteral("LT_SSHv2")});
    formRetorno->addRow(QStringLiteral("SSL Type"), cbSSLType);
    layout->addWidget(gbRetorno);
    layout->addStretch();
}

int TfraConfigNFe::emissor() const
{
    for (int i = 0; i < m_emissores.size(); ++i) {
        if (m_emissores[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

void TfraConfigNFe::rgEmissorNFeClick()
{
    const int e = emissor();
    const bool proprio = e == 0;
    const bool uniNFe = e == 1;
    const bool monitor = e == 2;
    edtAguardando->SetReadOnlyEx(proprio);
    edtEnviar->SetReadOnlyEx(proprio);
    btnAgardando->setEnabled(!proprio);
    btnEnviar->setEnabled(!proprio);
    edtRecusadas->SetReadOnlyEx(!uniNFe);
    btnRecusadas->setEnabled(uniNFe);
    edtFormatoPasta->setEnabled(uniNFe);
    btnImportarConfigUniNfe->setEnabled(uniNFe);
    edtIdToken->SetReadOnlyEx(!proprio);
    edtCSC->SetReadOnlyEx(!proprio);
    for (QWidget *w : std::initializer_list<QWidget *>{cbAjustarAguardar, edtAguardar, edtTentativas, edtIntervalo,
                                                       edtTimeOut, cbSSLType}) {
        w->setEnabled(proprio);
    }
    lblAguardando->setText(monitor ? QStringLiteral("XML Temporário") : QStringLiteral("Aguardando"));
}

void TfraConfigNFe::cbNFCeClick()
{
    gbNFCe->setEnabled(cbNFCe->isChecked());
}

void TfraConfigNFe::Carregar()
{
    m_campos.Carregar(*m_empresa);
    edtCSC->setText(CfgCscNFCe(m_conexao, UfraConfig_Texto(*m_empresa, QStringLiteral("csc"))));
    m_arquivadas.clear();
    m_arquivadasImportada = false;
    const int e = CfgInt(m_conexao, Cfg::NFe_EmissorNFe);
    for (int i = 0; i < m_emissores.size(); ++i) {
        m_emissores[i]->setChecked(i == e);
    }
    rgEmissorNFeClick();
    UfraConfig_SelecionarCodigo(cbAmbiente, UfraConfig_Texto(*m_empresa, QStringLiteral("ambiente")), -1);

    edtPrazoCancelamento->setText(QString::number(CfgInt(m_conexao, Cfg::InfoGeral_PrasoCancelamento)));
    edtFormatoPasta->setText(CfgText(m_conexao, Cfg::InfoGeral_FormatoSubPastas));
    const Cfg::TConfigEntry *impostos[] = {&Cfg::NFe_ImpSaidaIcms,  &Cfg::NFe_ImpSaidaICmsSt,   &Cfg::NFe_ImpSaidaFcp,
                                           &Cfg::NFe_ImpSaidaFcpSt, &Cfg::NFe_ImpSaidaFcpStRet, &Cfg::NFe_SaidaPis,
                                           &Cfg::NFe_SaidaCofins,   &Cfg::NFe_SaidaIpi};
    for (int i = 0; i < m_impostos.size(); ++i) {
        m_impostos[i]->setChecked(CfgBool(m_conexao, *impostos[i]));
    }

    cbNFCe->setChecked(CfgBool(m_conexao, Cfg::NFCe_ativado));
    cbNFCeClick();
    UfraConfig_SelecionarCodigo(cbNatOp, CfgCode(m_conexao, Cfg::NFCe_natOp), 0);
    if (cbNatOp->currentIndex() < 0 && cbNatOp->count() > 0) {
        cbNatOp->setCurrentIndex(0);
    }

    cbAjustarAguardar->setChecked(CfgBool(m_conexao, Cfg::NFe_AjustarAguardarEmissao));
    edtAguardar->setValue(CfgInt(m_conexao, Cfg::NFe_AguardarEmissao));
    edtTentativas->setValue(CfgInt(m_conexao, Cfg::NFe_TentativaEmissao));
    edtIntervalo->setValue(CfgInt(m_conexao, Cfg::NFe_IntervaloEmissao));
    edtTimeOut->setValue(CfgInt(m_conexao, Cfg::NFe_TimeOut));
    const int versao = CfgInt(m_conexao, Cfg::NFe_VersaoNFe);
    cbVersaoNFCe->setCurrentIndex(versao >= 0 && versao < cbVersaoNFCe->count() ? versao : -1);
    const int ssl = CfgInt(m_conexao, Cfg::NFe_SSLType);
    cbSSLType->setCurrentIndex(ssl >= 0 && ssl < cbSSLType->count() ? ssl : -1);
}

bool TfraConfigNFe::Validar(QString &, QWidget *&)
{
    return true;
}

void TfraConfigNFe::Gravar()
{
    const int e = emissor();
    if (e >= 0) {
        SetCfgInt(m_conexao, Cfg::NFe_EmissorNFe, e);
    }
    m_campos.Gravar(*m_empresa);
    // The code goes to the protected setting; the company row's old clear copy is emptied.
    SetCfgText(m_conexao, Cfg::NFCe_CSC, edtCSC->text());
    UfraConfig_Gravar(*m_empresa, QStringLiteral("csc"), QString());
    UfraConfig_Gravar(*m_empresa, QStringLiteral("ambiente"), UfraConfig_Codigo(cbAmbiente));
    if (m_arquivadasImportada) {
        UfraConfig_Gravar(*m_empresa, QStringLiteral("arquivadas"), m_arquivadas);
    }

    const Cfg::TConfigEntry *impostos[] = {&Cfg::NFe_ImpSaidaIcms,  &Cfg::NFe_ImpSaidaICmsSt,   &Cfg::NFe_ImpSaidaFcp,
                                           &Cfg::NFe_ImpSaidaFcpSt, &Cfg::NFe_ImpSaidaFcpStRet, &Cfg::NFe_SaidaPis,
                                           &Cfg::NFe_SaidaCofins,   &Cfg::NFe_SaidaIpi};
    for (int i = 0; i < m_impostos.size(); ++i) {
        SetCfgBool(m_conexao, *impostos[i], m_impostos[i]->isChecked());
    }
    SetCfgInt(m_conexao, Cfg::InfoGeral_PrasoCancelamento, edtPrazoCancelamento->text().toInt());
    SetCfgText(m_conexao, Cfg::InfoGeral_FormatoSubPastas, edtFormatoPasta->text());

    SetCfgBool(m_conexao, Cfg::NFCe_ativado, cbNFCe->isChecked());
    // The first entry is "no nature of operation".
    SetCfgCode(m_conexao, Cfg::NFCe_natOp,
               cbNatOp->currentIndex() <= 0 ? QStringLiteral("0") : BracketCode(cbNatOp->currentText()));

    SetCfgBool(m_conexao, Cfg::NFe_AjustarAguardarEmissao, cbAjustarAguardar->isChecked());
    SetCfgInt(m_conexao, Cfg::NFe_AguardarEmissao, edtAguardar->value());
    SetCfgInt(m_conexao, Cfg::NFe_TentativaEmissao, edtTentativas->value());
    SetCfgInt(m_conexao, Cfg::NFe_IntervaloEmissao, edtIntervalo->value());
    SetCfgInt(m_conexao, Cfg::NFe_TimeOut, edtTimeOut->value());
    if (cbVersaoNFCe->currentIndex() >= 0) {
        SetCfgInt(m_conexao, Cfg::NFe_VersaoNFe, cbVersaoNFCe->currentIndex());
    }
    if (cbSSLType->currentIndex() >= 0) {
        SetCfgInt(m_conexao, Cfg::NFe_SSLType, cbSSLType->currentIndex());
    }
}

void TfraConfigNFe::pasta(TEditEx *edit, const QString &titulo)
{
    const QString escolhida = UfraConfigNFe_Pasta(titulo, true);
    if (!escolhida.isEmpty()) {
        edit->setText(escolhida);
    }
}

void TfraConfigNFe::BitBtn9Click()
{
    QString codigo;
    if (UfraConfig_PesquisarCnae(this, m_conexao, QStringLiteral("ID"), codigo)) {
        edtCNAE->setText(codigo);
    }
}

void TfraConfigNFe::btnImportarConfigUniNfeClick()
{
    const QString arquivo = UfraConfig_EscolherArquivo(QStringLiteral("Arquivo de configuração do UNI NFe"),
                                                              QStringLiteral("UniNfeConfig.xml"),
                                                              QStringLiteral("UniNfeConfig|UniNfeConfig.xml"));
    if (arquivo.isEmpty()) {
        return;
    }
    // The transmitter keeps one folder per company, named by its CNPJ.
    const QString cnpj = UfraConfig_Texto(*m_empresa, QStringLiteral("cnpj"));
    if (cnpj.isEmpty() || !arquivo.contains(cnpj)) {
        ShowMessageBox(QStringLiteral("O arquivo selecionado não pertence a esta empresa."), UfraConfig_Titulo,
                       MsgFlags::Information);
        return;
    }
    TConfigUniNFe cfg;
    try {
        cfg = LerConfigUniNFe(arquivo);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfraConfig_Titulo, MsgFlags::Error);
        return;
    }
    edtAguardando->setText(cfg.PastaXmlEnviado + QStringLiteral("\\EmProcessamento\\"));
    m_arquivadas = cfg.PastaXmlEnviado + QStringLiteral("\\Autorizados\\");
    m_arquivadasImportada = true;
    edtEnviar->setText(cfg.PastaXmlEnvio + QLatin1Char('\\'));
    edtEnviadas->setText(cfg.PastaXmlEnviado + QStringLiteral("\\Autorizados\\"));
    edtRetorno->setText(cfg.PastaXmlRetorno + QLatin1Char('\\'));
    edtRecusadas->setText(cfg.PastaXmlErro + QLatin1Char('\\'));
    edtFormatoPasta->setText(FormatoPastaUniNFe(cfg.diretorioSalvarComo));
}

// ---- NFSe

TfraConfigNFSe::TfraConfigNFSe(TDataSet *empresa, TConexao &conexao, std::function<QString()> codCidade,
                               QWidget *parent)
    : TAbaConfiguracao(parent), m_empresa(empresa), m_conexao(conexao), m_codCidade(std::move(codCidade))
{
    setObjectName(QStringLiteral("tsNFSe"));
    auto *layout = new QVBoxLayout(UfraConfig_Conteudo(this));
    auto *form = new QFormLayout;
    layout->addLayout(form);
    cbTributacaoISS = UfraConfig_Lista(this, "cbTributacaoISS", {});
    UfraConfig_Linha(form, QStringLiteral("Tributação ISS"), cbTributacaoISS);
    auto *edtPercentual = UfraConfig_Edit(this, "edtPercentual");
    m_campos.Add(edtPercentual, QStringLiteral("pNfse"));
    UfraConfig_Linha(form, QStringLiteral("Percentual"), edtPercentual);
    edtPastaISS = UfraConfig_Edit(this, "edtPastaISS", true);
    m_campos.Add(edtPastaISS, QStringLiteral("pastaISS"));
    auto *btnPastaISS = UfraConfigNFe_Botao(this, "btnPastaISS");
    connect(btnPastaISS, &QPushButton::clicked, this, Protegido(this, "btnPastaISSClick", [this] {
                const QString pasta =
                    UfraConfigNFe_Pasta(QStringLiteral("Selecionar pasta de arquivos da NFSe."), false);
                if (!pasta.isEmpty()) {
                    edtPastaISS->setText(pasta);
                }
            }));
    UfraConfig_Linha(form, QStringLiteral("Pasta de arquivos"), edtPastaISS, btnPastaISS);

    auto *gb = new QGroupBox(QStringLiteral("CNAEs secundários"), this);
    auto *gbLayout = new QVBoxLayout(gb);
    gridCnaes = new QTableWidget(0, 2, gb);
    gridCnaes->setObjectName(QStringLiteral("gridCnaes"));
    gridCnaes->setHorizontalHeaderLabels({QStringLiteral("CNAE"), QStringLiteral("Descrição")});
    gridCnaes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridCnaes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridCnaes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridCnaes->horizontalHeader()->setStretchLastSection(true);
    gbLayout->addWidget(gridCnaes);
    auto *botoes = new QHBoxLayout;
    auto *add = UfraConfigNFe_Botao(gb, "btnCnaesAdd", QStringLiteral("Adicionar"));
    auto *del = UfraConfigNFe_Botao(gb, "btnCnaesDelete", QStringLiteral("Remover"));
    connect(add, &QPushButton::clicked, this, Protegido(this, "btnCnaesAddClick", [this] { btnCnaesAddClick(); }));
    connect(del, &QPushButton::clicked, this,
            Protegido(this, "btnCnaesDeleteClick", [this] { btnCnaesDeleteClick(); }));
    botoes->addWidget(add);
    botoes->addWidget(del);
    botoes->addStretch();
    gbLayout->addLayout(botoes);
    layout->addWidget(gb);
}

QStringList TfraConfigNFSe::ItensTributacaoISS(int codCidade)
{
    const QStringList base = {QStringLiteral("[1] Normal"), QStringLiteral("[2] Estimativa"),
                              QStringLiteral("[3] Isenta"), QStringLiteral("[4] Não-Incidência"),
                              QStringLiteral("[5] Imune")};
    switch (codCidade) {
    case 1302603:
    case 1400605:
    case 2211001:
    case 2312908:
    case 2910800:
    case 2927408:
    case 3106200:
        return base + QStringList{QStringLiteral("[6] MEI"), QStringLiteral("[7] Tributada Simples Nacional")};
    case 2303709:
        return base + QStringList{QStringLiteral("[6] ISS Devido a Outro Município"),
                                  QStringLiteral("[7] Optantes do Simples Nacional")};
    case 2304400:
        return {QStringLiteral("[1] Normal"),
                QStringLiteral("[2] Estimativa (DDS - Fortaleza(CE))"),
                QStringLiteral("[3] Isenta"),
                QStringLiteral("[4] Não-Incidência"),
                QStringLiteral("[5] Imune"),
                QStringLiteral("[6] ISS Devido a Outro Município (DDS - Fortaleza(CE))"),
                QStringLiteral("[7] Optantes do Simples Nacional"),
                QStringLiteral("[8] Exigibilidade Suspensa por Decisão Judicial"),
                QStringLiteral("[9] Exigibilidade Suspensa por Procedimento Administrativo")};
    case 2305506:
        return {QStringLiteral("[1] Normal"),          QStringLiteral("[2] Estimativa"),
                QStringLiteral("[3] Isento de ISSQN"), QStringLiteral("[4] Não-Incidência"),
                QStringLiteral("[5] Imune"),           QStringLiteral("[6] Não Tributável")};
    default:
        if (QString::number(codCidade).startsWith(QLatin1String("24"))) {
            return base + QStringList{QStringLiteral("[7] Tributada Simples Nacional")};
        }
        return base;
    }
}

void TfraConfigNFSe::CarregarTributacaoISS()
{
    // A choice made on the tab survives leaving it and coming back.
    const QString codigo = cbTributacaoISS->currentIndex() >= 0 ? UfraConfig_Codigo(cbTributacaoISS) : m_tributacaoIss;
    bool ok = false;
    const int cidade = (m_codCidade ? m_codCidade() : QString()).trimmed().toInt(&ok);
    cbTributacaoISS->clear();
    cbTributacaoISS->addItems(ItensTributacaoISS(ok ? cidade : 0));
    UfraConfig_SelecionarCodigo(cbTributacaoISS, codigo, 0);
    if (cbTributacaoISS->currentIndex() < 0) {
        cbTributacaoISS->setCurrentIndex(0);
    }
}

void TfraConfigNFSe::AtualizarCnaesSecundarios()
{
    gridCnaes->setRowCount(0);
    QStringList codigos;
    SplitText(QLatin1Char(','), m_cnaes, codigos);
    codigos.removeAll(QString());
    if (codigos.isEmpty()) {
        return;
    }
    QStringList marcas;
    for (int i = 0; i < codigos.size(); ++i) {
        marcas << QStringLiteral("?");
    }
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("SELECT idCnae AS CNAE, descricao AS `Descrição` FROM cnaes WHERE idCnae IN (%1) "
                             "ORDER BY idCnae")
                  .arg(marcas.join(QLatin1Char(','))));
    for (const QString &c : codigos) {
        q.addBindValue(c.trimmed());
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("TfrmConfiguracoes.AtualizarCnaesSecundarios: ") + q.lastError().text());
    }
    while (q.next()) {
        const int linha = gridCnaes->rowCount();
        gridCnaes->insertRow(linha);
        gridCnaes->setItem(linha, 0, new QTableWidgetItem(q.value(0).toString()));
        gridCnaes->setItem(linha, 1, new QTableWidgetItem(q.value(1).toString()));
    }
    if (gridCnaes->rowCount() > 0) {
        gridCnaes->setCurrentCell(0, 0);
    }
}

void TfraConfigNFSe::tsNFSeShow()
{
    CarregarTributacaoISS();
    AtualizarCnaesSecundarios();
}

void TfraConfigNFSe::showEvent(QShowEvent *event)
{
    TAbaConfiguracao::showEvent(event);
    try {
        tsNFSeShow();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfraConfig_Titulo, MsgFlags::Error);
    }
}

void TfraConfigNFSe::Carregar()
{
    m_campos.Carregar(*m_empresa);
    m_cnaes = UfraConfig_Texto(*m_empresa, QStringLiteral("cnaeSecundarios"));
    m_tributacaoIss = UfraConfig_Texto(*m_empresa, QStringLiteral("tributacaoIss"));
    cbTributacaoISS->setCurrentIndex(-1);
    tsNFSeShow();
}

bool TfraConfigNFSe::Validar(QString &, QWidget *&)
{
    return true;
}

void TfraConfigNFSe::Gravar()
{
    m_campos.Gravar(*m_empresa);
    bool ok = false;
    const int codigo = UfraConfig_Codigo(cbTributacaoISS).toInt(&ok);
    m_empresa->FieldByName(QStringLiteral("tributacaoIss"))->SetValue(ok ? codigo : 0);
    UfraConfig_Gravar(*m_empresa, QStringLiteral("cnaeSecundarios"), m_cnaes);
}

void TfraConfigNFSe::btnCnaesAddClick()
{
    QString codigo;
    if (!UfraConfig_PesquisarCnae(this, m_conexao, QStringLiteral("CNAE"), codigo)) {
        return;
    }
    QStringList partes;
    SplitText(QLatin1Char(','), m_cnaes, partes);
    partes.removeAll(QString());
    if (partes.contains(codigo)) {
        return;
    }
    partes << codigo;
    m_cnaes = JoinText(QLatin1Char(','), partes);
    AtualizarCnaesSecundarios();
}

void TfraConfigNFSe::btnCnaesDeleteClick()
{
    if (ShowMessageBox(QStringLiteral("Deseja remover o CNAE selecionado?"), QStringLiteral("CNAEs secundários"),
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    const int linha = gridCnaes->currentRow();
    if (linha < 0 || !gridCnaes->item(linha, 0)) {
        return;
    }
    QStringList partes;
    SplitText(QLatin1Char(','), m_cnaes, partes);
    partes.removeAll(gridCnaes->item(linha, 0)->text());
    partes.removeAll(QString());
    m_cnaes = JoinText(QLatin1Char(','), partes);
    AtualizarCnaesSecundarios();
}
