#include "devices/USat.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConfig.h"
#include "core/UValidadores.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/CFe.h"
#include "devices/Dto.SAT.h"
#include "devices/UIntegrador.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>

// ---- TSatStatus

TSatStatus::TSatStatus(const QString &aNumeroSerie, const QString &aLanMac, TSatStatusLan aLanStatus,
                       TSatNivelBateria aNivelBateria, const QString &aMtTotal, const QString &aMtUsada,
                       const QDateTime &aDhAtual, const QString &aVersaoSB, const QString &aVersaoLayout,
                       const QString &aUltimoCFe, const QString &aListaInicial, const QString &aListaFinal,
                       const QDateTime &aDhCFe, const QDateTime &aDhUltima, const QDateTime &aCertEmissao,
                       const QDateTime &aCertVencimento, TSatEstadoOperacao aEstadoOperacao)
    : fNumeroSerie(aNumeroSerie), fLanMac(aLanMac), fLanStatus(aLanStatus), fNivelBateria(aNivelBateria),
      fMtTotal(aMtTotal), fMtUsada(aMtUsada), fDhAtual(aDhAtual), fVersaoSB(aVersaoSB), fVersaoLayout(aVersaoLayout),
      fUltimoCFe(aUltimoCFe), fListaInicial(aListaInicial), fListaFinal(aListaFinal), fDhCFe(aDhCFe),
      fDhUltima(aDhUltima), fCertEmissao(aCertEmissao), fCertVencimento(aCertVencimento),
      fEstadoOperacao(aEstadoOperacao)
{
}

QString TSatStatus::EstadoOperacaoToStr(TSatEstadoOperacao aValor)
{
    switch (aValor) {
    case sepDESBLOQUEADO:
        return QStringLiteral("Desbloqueado");
    case sepBLOQUEIO_SEFAZ:
        return QStringLiteral("Bloqueio SEFAZ");
    case sepBLOQUEIO_CONTRIBUINTE:
        return QStringLiteral("Bloqueio contribuinte");
    case sepBLOQUEIO_AUTONOMO:
        return QStringLiteral("Bloqueio autonomo");
    case sepBLOQUEIO_DESATIVACAO:
        return QStringLiteral("BLoqueio desativação");
    }
    return QString();
}

QString TSatStatus::StatusLanToStr(TSatStatusLan aValor)
{
    switch (aValor) {
    case sslCONECTADO:
        return QStringLiteral("Conectado");
    case sslNAO_CONECTADO:
        return QStringLiteral("Não Conectado");
    }
    return QString();
}

QString TSatStatus::NivelBateriaToStr(TSatNivelBateria aValor)
{
    switch (aValor) {
    case snbALTO:
        return QStringLiteral("Alto");
    case snbMEDIO:
        return QStringLiteral("Médio");
    case snbBAIXO:
        return QStringLiteral("Baixo");
    }
    return QString();
}

// ---- TResposta

TResposta::TResposta(int aNumeroSessao, const QString &aChaveCFe, int aCodigoDeRetorno, int aCodigoDeErro,
                     const QString &aMensagemRetorno, int aCodigoSEFAZ, const QString &aMensagemSEFAZ,
                     const QStringList &aRetornoLst, const QString &aRetornoStr, const QString &aDados)
    : fNumeroSessao(aNumeroSessao), fChaveCFe(aChaveCFe), fCodigoDeRetorno(aCodigoDeRetorno),
      fCodigoDeErro(aCodigoDeErro), fMensagemRetorno(aMensagemRetorno), fCodigoSEFAZ(aCodigoSEFAZ),
      fMensagemSEFAZ(aMensagemSEFAZ), fRetornoLst(aRetornoLst), fRetornoStr(aRetornoStr), fDados(aDados)
{
    // An owned copy, not a view that shares the caller's buffer.
    fRetornoLst.detach();
}

void TResposta::Clear()
{
    fCodigoDeRetorno = 0;
    fMensagemRetorno.clear();
}

// ---- Configuration records

void TEmitente::Clear()
{
    *this = TEmitente();
}

void TConfigSat::Clear()
{
    *this = TConfigSat();
}

void USat::TLan::Clear()
{
    *this = TLan();
}

void USat::TProxy::Clear()
{
    *this = TProxy();
}

void TConfigRede::Clear()
{
    *this = TConfigRede();
}

void TRespVPFE::Clear()
{
    *this = TRespVPFE();
}

// ---- TSat

TSat::TSat()
{
    throw Exception(QStringLiteral("Para obter um TSat invoque o método GetIntance"));
}

TSat::TSat(TCriacao)
    : fCFe(std::make_unique<TCFe>()), fCFeCanc(std::make_unique<TCFeCanc>()),
      fIntegrador(std::make_unique<TIntegrador>())
{
    RespVPFE.Clear();
}

TSat::~TSat() = default;

ISat &TSat::instanciaAtual()
{
    static ISat instancia;
    return instancia;
}

void TSat::DeleteInstance()
{
    instanciaAtual().reset();
}

bool TSat::InstanceIsNull()
{
    return !instanciaAtual();
}

// ---- Shared services

namespace USatServicos {

// Digits only, in one of the sizes given.
bool Digitos(const QString &texto, std::initializer_list<qsizetype> tamanhos)
{
    if (std::find(tamanhos.begin(), tamanhos.end(), texto.size()) == tamanhos.end()) {
        return false;
    }
    return std::all_of(texto.begin(), texto.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString SatComBarra(const QString &pasta)
{
    return pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

QString SatReal(const QString &pasta)
{
    const QString r = QFileInfo(pasta).canonicalFilePath();
    return r.isEmpty() ? QDir::cleanPath(QFileInfo(pasta).absoluteFilePath()) : r;
}

// The text with its line ends as carriage return and line feed.
QByteArray LinhasCRLF(const QString &texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

const QRegularExpression &IdentificadorCFe()
{
    static const QRegularExpression re(QStringLiteral("^CFe[0-9]{44}$"));
    return re;
}

// The file of a request of the integrator or a reply to one: ours by name and extension.
bool ArquivoDoIntegrador(const QString &nome)
{
    return nome.startsWith(TIntegrador::PrefixoArquivo()) &&
           (nome.endsWith(QLatin1String(".xml")) || nome.endsWith(QLatin1String(".tmp")));
}

} // namespace USatServicos

std::function<int()> &TSat::geradorSessao()
{
    static std::function<int()> gerador;
    return gerador;
}

void TSat::SetGeradorSessao(std::function<int()> gerador)
{
    geradorSessao() = std::move(gerador);
}

QString TSat::IdentificacaoEquipamento() const
{
    QString cnpj;
    for (const QChar c : fConfig.Emitente.CNPJ) {
        if (c.isLetterOrNumber()) {
            cnpj += c.toUpper();
        }
    }
    return QStringLiteral("%1/%2").arg(cnpj).arg(fConfig.NumeroCaixa, 3, 10, QLatin1Char('0'));
}

int TSat::ProximoNumeroSessao()
{
    if (const std::function<int()> &gerador = geradorSessao()) {
        return gerador();
    }
    TSATIni *sat = TConfigIni::GetInstance()->SAT();
    int numero = sat->NumeroSessao() + 1;
    if (numero > 999999 || numero < 1) {
        numero = 1;
    }
    sat->SetNumeroSessao(numero);
    return numero;
}

QString TSat::SalvarXML(const QString &aTexto, const QString &aIdentificador, TTipoDocumento aTipo)
{
    using namespace USatServicos;
    const QDateTime agora = QDateTime::currentDateTime();
    QString pasta;
    QString nome;
    switch (aTipo) {
    case tdEnvio:
    case tdEnvioCancelamento:
        pasta = fDirArquivoEnvio;
        nome = (aTipo == tdEnvio ? QStringLiteral("AD") : QStringLiteral("ADC")) +
               agora.toString(QStringLiteral("yyyyMMddHHmmss"));
        break;
    case tdAutorizado:
    case tdCancelamento:
        pasta = aTipo == tdAutorizado ? fDirArquivoAut : fDirArquivoCanc;
        // An identifier from a reply names a file only in the form coupons have.
        if (!IdentificadorCFe().match(aIdentificador).hasMatch()) {
            throw ESat(QStringLiteral("Identificador de CF-e inválido para arquivar: \"%1\".").arg(aIdentificador));
        }
        nome = aIdentificador;
        break;
    }
    if (pasta.isEmpty()) {
        throw ESat(QStringLiteral("Informe a pasta dos arquivos XML do SAT."));
    }
    const QString mes = SatComBarra(pasta) + agora.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
    if (!QDir().mkpath(mes)) {
        throw ESat(QStringLiteral("Não foi possível criar a pasta %1.").arg(mes));
    }
    const QByteArray bytes = LinhasCRLF(aTexto);
    const bool requisicao = aTipo == tdEnvio || aTipo == tdEnvioCancelamento;
    for (int n = 1;; ++n) {
        const QString arquivo =
            mes + nome + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral("-cfe.xml");
        QFile f(arquivo);
        // A request never replaces another one (two in one second, two workstations on one
        // folder); a coupon replaces its own earlier copy.
        const QIODevice::OpenMode modo =
            requisicao ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::WriteOnly | QIODevice::Truncate;
        if (!f.open(modo)) {
            if (requisicao && f.exists() && n < 1000) {
                continue;
            }
            throw ESat(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
        }
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            throw ESat(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
        }
        return arquivo;
    }
}

int TSat::ReservarNumeroSessao()
{
    return ProximoNumeroSessao();
}

int TSat::ConsultarVendaDaSessao(int Numero, TSATDto *Venda)
{
    Q_UNUSED(Numero);
    Q_UNUSED(Venda);
    return 0;
}

bool TSat::SessaoSemCupom(int aCodigo)
{
    return aCodigo == 11003 || (aCodigo > 6000 && aCodigo < 6100);
}

void TSat::PreencherCupomEmitido(const QStringList &aCampos, const QString &aDados, TSATDto *Venda)
{
    // The reply's access key ("CFe" and 44 digits): the serial at digits 23-31, the number at 32-37.
    static const QRegularExpression chave(QStringLiteral("^CFe([0-9]{44})$"));
    const QString campoChave = aCampos.value(8).trimmed();
    const QRegularExpressionMatch m = chave.match(campoChave);
    if (m.hasMatch()) {
        Venda->Chave = campoChave;
        Venda->NumSerie = m.captured(1).mid(22, 9).toLongLong();
        Venda->NumCFe = m.captured(1).mid(31, 6).toInt();
        const QDateTime quando = QDateTime::fromString(aCampos.value(7).trimmed(), QStringLiteral("yyyyMMddHHmmss"));
        if (quando.isValid()) {
            Venda->Data = quando.date();
            Venda->Hora = quando.time();
        }
    }
    try {
        fCFe->SetXMLString(aDados);
        if (!m.hasMatch()) {
            Venda->Chave = fCFe->Id;
            Venda->NumCFe = fCFe->Ide.nCFe;
            Venda->NumSerie = fCFe->Ide.nserieSAT;
        }
        Venda->Data = fCFe->Ide.dEmi;
        Venda->Hora = fCFe->Ide.hEmi;
        SalvarXML(fCFe->GetAsXMLString(), Venda->Chave, tdAutorizado);
    } catch (const std::exception &e) {
        if (!m.hasMatch() && Venda->Chave.isEmpty()) {
            throw;
        }
        Venda->Aviso = QStringLiteral("O CFe %1 foi emitido, mas seu arquivo não pôde ser gravado: %2")
                           .arg(Venda->Chave, QString::fromUtf8(e.what()));
    }
}

void TSat::GuardarSessaoSemResposta(const QString &aArquivoRequisicao, int aSessao)
{
    if (aArquivoRequisicao.isEmpty()) {
        return;
    }
    QFile f(aArquivoRequisicao + QStringLiteral(".sessao"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(QByteArray::number(aSessao) + "\r\n");
    }
}

void TSat::IniciarComum()
{
    using namespace USatServicos;
    if (bIntegradorAtivo) {
        return;
    }
    QStringList proibidas{QStringLiteral("/"), SatReal(QDir::homePath()), SatReal(ProgramFolder())};
    for (const QString &a : {fDirArquivoEnvio, fDirArquivoAut, fDirArquivoCanc}) {
        if (!a.isEmpty()) {
            proibidas << SatReal(a) << SatReal(QFileInfo(SatReal(a)).absolutePath());
        }
    }
    for (const QString &pasta : {fDirInput, fDirOutput}) {
        if (pasta.trimmed().isEmpty()) {
            continue;
        }
        const QFileInfo info(pasta);
        if (!info.exists()) {
            continue;
        }
        const QString real = SatReal(pasta);
        if (!info.isDir() || proibidas.contains(real)) {
            throw ESat(QStringLiteral("A pasta %1 não pode ser usada como pasta do Integrador.").arg(pasta));
        }
        // Plain files only: links, hidden files and folders stay, and only our own names go.
        const QFileInfoList arquivos = QDir(real).entryInfoList(QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo &a : arquivos) {
            if (!a.isSymLink() && a.isFile() && ArquivoDoIntegrador(a.fileName())) {
                QFile::remove(a.filePath());
            }
        }
    }
}

QString TSat::CodigoBandeira(const QString &aTexto)
{
    bool numero = false;
    const int n = aTexto.trimmed().toInt(&numero);
    if (numero) {
        return n >= 1 && n <= 9 ? aTexto.trimmed() : QStringLiteral("99");
    }
    const QString texto = QLocale().toUpper(aTexto);
    static const char *const bandeiras[][2] = {{"VISA", "1"},     {"MASTER", "2"}, {"MAESTRO", "2"}, {"AMERICAN", "3"},
                                               {"SOROCRED", "4"}, {"DINERS", "5"}, {"ELO", "6"},     {"HIPERCARD", "7"},
                                               {"AURA", "8"},     {"CABAL", "9"}};
    for (const auto &b : bandeiras) {
        if (texto.contains(QLatin1String(b[0]))) {
            return QLatin1String(b[1]);
        }
    }
    return QStringLiteral("99");
}

bool TSat::CodigoMPAceito(int aCodigo)
{
    switch (aCodigo) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
    case 11:
    case 12:
    case 13:
    case 99:
        return true;
    default:
        return false;
    }
}

int TSat::CodigoMP(int aCodigo)
{
    if (!CodigoMPAceito(aCodigo)) {
        throw ESat(QStringLiteral("Meio de pagamento %1 não é aceito no CF-e.").arg(aCodigo));
    }
    return aCodigo;
}

TReturnList<QString> TSat::GetXMLsPeriodo(const QDate &aInicio, const QDate &aFim)
{
    TReturnList<QString> r;
    r.Clear();
    r.Value = std::make_shared<QList<QString>>();
    QDate mes(aInicio.year(), aInicio.month(), 1);
    const QDate ultimo(aFim.year(), aFim.month(), 1);
    for (; mes.isValid() && mes <= ultimo; mes = mes.addMonths(1)) {
        const QString nome = mes.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
        for (const QString &base : {fDirArquivoAut, fDirArquivoCanc}) {
            if (base.isEmpty()) {
                continue;
            }
            const QString pasta = USatServicos::SatComBarra(base) + nome;
            if (QFileInfo(pasta).isDir()) {
                r.Value->append(pasta);
                r.HasError = false;
            }
        }
    }
    return r;
}

TRespVPFE *TSat::GetRespVPFE()
{
    return &RespVPFE;
}

void TSat::GuardarConfigSat(const TConfigSat &aConfig)
{
    fConfig = aConfig;
    sCodAtiv = aConfig.CodigoAtivacao;
    sAssinatura = aConfig.Assinatura;
    fDirArquivoEnvio = USatServicos::SatComBarra(aConfig.DirArquivoEnvio);
    fDirArquivoAut = USatServicos::SatComBarra(aConfig.DirArquivoAut);
    fDirArquivoCanc = USatServicos::SatComBarra(aConfig.DirArquivoCanc);
    for (const QString &pasta : {fDirArquivoEnvio, fDirArquivoAut, fDirArquivoCanc}) {
        if (!pasta.isEmpty() && !QDir().mkpath(pasta)) {
            throw ESat(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
        }
    }
    fDirInput = aConfig.DirInput;
    fDirOutput = aConfig.DirOutput;
    fChaveAcessoValidador = aConfig.ChaveAcessoValidador;
    fIntegrador->SetPastaInput(fDirInput);
    fIntegrador->SetPastaOutput(fDirOutput);
}

void TSat::ValidarVenda(const TSATDto *Venda)
{
    if (!Venda) {
        throw ESat(QStringLiteral("Informe o número da venda."));
    }
    if (Venda->Itens.Count() == 0) {
        throw ESat(QStringLiteral("Informe no mínimo um item."));
    }
    // The item fields the CF-e layout (0.07 and 0.08) gives a size or form, refused here with the
    // item named: the equipment would refuse the coupon, or the value would go out wrong (a
    // quantity its setter refused stays 0).
    int posicao = 0;
    for (const TItemSATDto *item : Venda->Itens) {
        ++posicao;
        const TProdutoSATDto &p = *item->Produto();
        const QString qual = QStringLiteral("Item %1 (%2): ")
                                 .arg(item->Item > 0 ? item->Item : posicao)
                                 .arg(p.Nome.trimmed().isEmpty() ? p.Codigo : p.Nome.trimmed());
        const auto falha = [&qual](const QString &motivo) { throw ESat(qual + motivo); };
        if (p.Codigo.trimmed().isEmpty() || p.Codigo.size() > 60) {
            falha(QStringLiteral("o código do produto deve ter de 1 a 60 caracteres."));
        }
        if (p.Nome.trimmed().isEmpty() || p.Nome.size() > 120) {
            falha(QStringLiteral("a descrição do produto deve ter de 1 a 120 caracteres."));
        }
        if (!p.EAN.isEmpty() && !USatServicos::Digitos(p.EAN, {8, 12, 13, 14})) {
            falha(QStringLiteral("o código de barras \"%1\" deve ter 8, 12, 13 ou 14 dígitos.").arg(p.EAN));
        }
        if (!p.NCM.isEmpty() && !USatServicos::Digitos(p.NCM, {2, 8})) {
            falha(QStringLiteral("o NCM \"%1\" deve ter 8 dígitos (ou 2, o gênero).").arg(p.NCM));
        }
        if (!USatServicos::Digitos(p.CFOP, {4})) {
            falha(QStringLiteral("o CFOP \"%1\" deve ter 4 dígitos.").arg(p.CFOP));
        }
        if (p.Unidade.trimmed().isEmpty() || p.Unidade.size() > 6) {
            falha(QStringLiteral("a unidade deve ter de 1 a 6 caracteres."));
        }
        if (p.Quantidade() <= Currency()) {
            falha(QStringLiteral("a quantidade deve ser maior que zero."));
        }
        // qCom has 11 integer places, vUnCom 13.
        if (p.Quantidade() >= Currency(100000000000LL) || p.ValUnitario() >= Currency(10000000000000LL)) {
            falha(QStringLiteral("a quantidade ou o valor unitário passa do tamanho do campo do CF-e."));
        }
    }
    if (Venda->GetTotalPago() < Venda->GetTotal()) {
        throw ESat(QStringLiteral("Valor pago inferior ao valor da venda"));
    }
}

namespace USatServicos {

bool CnpjAceito(const QString &cnpj)
{
    return cnpj == QLatin1String("11111111111111") || IsValidCNPJ(RemoveSpecialChars(cnpj, true));
}

} // namespace USatServicos

void TSat::ValidarAssociarAssinatura(const QString &CNPJEmitente, const QString &CNPJSoftwareHouse,
                                     const QString &Assinatura)
{
    if (!USatServicos::CnpjAceito(CNPJEmitente)) {
        throw ESat(QStringLiteral("CNPJ do emitente inválido."));
    }
    if (!USatServicos::CnpjAceito(CNPJSoftwareHouse)) {
        throw ESat(QStringLiteral("CNPJ da Software House inválido."));
    }
    if (Assinatura.trimmed().isEmpty()) {
        throw ESat(QStringLiteral("Assinatura inválida."));
    }
}

void TSat::ValidarAtivar(const QString &CNPJEmitente, int UFEmitente)
{
    if (!USatServicos::CnpjAceito(CNPJEmitente)) {
        throw ESat(QStringLiteral("CNPJ do emitente inválido."));
    }
    const bool uf = (UFEmitente >= 11 && UFEmitente <= 17) || (UFEmitente >= 21 && UFEmitente <= 29) ||
                    (UFEmitente >= 31 && UFEmitente <= 33) || UFEmitente == 35 ||
                    (UFEmitente >= 41 && UFEmitente <= 43) || (UFEmitente >= 50 && UFEmitente <= 53);
    if (!uf) {
        throw ESat(QStringLiteral("Código da UF inválido."));
    }
}

void TSat::ValidarTrocarCodigo(const QString &CodigoAtual, const QString &NovoCodigo)
{
    if (CodigoAtual.isEmpty()) {
        throw ESat(QStringLiteral("Informe o código de ativação atual."));
    }
    if (NovoCodigo.isEmpty()) {
        throw ESat(QStringLiteral("Informe o código de ativação novo."));
    }
}

QString TSat::MontarTesteFimAFim()
{
    TCFe &c = *fCFe;
    c.Clear();
    c.versaoDadosEnt = fConfig.versaoDadosEnt;
    c.Ide.CNPJ = fConfig.CnpjSH;
    c.Ide.signAC = fConfig.Assinatura;
    c.Ide.numeroCaixa = 1;
    c.Emit.CNPJ = fConfig.Emitente.CNPJ;
    c.Emit.IE = fConfig.Emitente.IE;
    c.Emit.IM = fConfig.Emitente.IM;
    c.Emit.cRegTrib = fConfig.Emitente.RegTrib;
    c.Emit.cRegTribISSQN = fConfig.Emitente.RegTribIssqn;
    c.Emit.indRatISSQN = fConfig.Emitente.RateioIssqn;
    ConfigSAT::TSatConfig *cfg = TConfigSATBlo::GetInstance()->Sat();
    c.Dest.CNPJCPF = OnlyDigits(cfg->CpfConsumidorTeste());
    c.Dest.xNome = cfg->NomeConsumidorTeste();
    TCFeDet d;
    d.nItem = 1;
    d.Prod.cProd = QStringLiteral("1");
    d.Prod.cEAN = QStringLiteral("9771518129002");
    d.Prod.xProd = QStringLiteral("PRODUTO TESTE");
    d.Prod.NCM = QStringLiteral("57024200");
    d.Prod.CFOP = QStringLiteral("5120");
    d.Prod.uCom = QStringLiteral("UN");
    d.Prod.indRegra = irArredondamento;
    d.Prod.qCom = Currency(1);
    d.Prod.vUnCom = Currency(10);
    d.Imposto.ICMS.orig = omNacional;
    if (c.Emit.cRegTrib == rtNormal) {
        d.Imposto.ICMS.CST = icms00;
        d.Imposto.ICMS.pICMS = Currency(18);
    } else {
        d.Imposto.ICMS.CST = csosn102;
    }
    d.Imposto.PIS.CST = pis49;
    d.Imposto.COFINS.CST = cof49;
    d.infAdProd = QStringLiteral("Informacoes adicionais");
    d.Imposto.vItem12741 = d.Prod.qCom * d.Prod.vUnCom * Currency(12) / Currency(100);
    c.Det << d;
    c.Total.vCFeLei12741 = d.Imposto.vItem12741;
    c.Pgto.MP << TCFeMP{1, Currency(10), 0};
    return c.GerarXML();
}

QString TSat::Ocultar(const QString &aTexto) const
{
    QString t = aTexto;
    for (const QString &segredo : {sCodAtiv, sAssinatura, fChaveAcessoValidador}) {
        if (!segredo.isEmpty()) {
            t.replace(segredo, QStringLiteral("****"));
        }
    }
    return t;
}

void TSat::Registrar(const QString &aTexto) const
{
    if (fConfig.ArqLog.trimmed().isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(fConfig.ArqLog).absolutePath());
    QFile f(fConfig.ArqLog);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write(
            (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + Ocultar(aTexto)).toUtf8() +
            "\r\n");
    }
}

// ---- The card-payment validator

namespace USatServicos {

TParametroIntegrador P(const char *nome, const QString &valor, bool cdata = false)
{
    return TParametroIntegrador{QLatin1String(nome), valor, cdata};
}

QString Campo(const TRespostaIntegrador &r, const char *nome)
{
    return r.Resposta.value(QString::fromLatin1(nome).toLower());
}

} // namespace USatServicos

bool TSat::EnviarPagamento(const QString &AChaveRequisicao, const QString &ASerialPOS,
                           const QString &ACodigoEstabelecimento, Currency AIcmsBase, Currency AValorTotalVenda,
                           QString &AMsgRetorno)
{
    using namespace USatServicos;
    try {
        const QString id = QString::number(ProximoNumeroSessao());
        const TRespostaIntegrador r = fIntegrador->Enviar(
            id, QStringLiteral("VFP-e"), QStringLiteral("EnviarPagamento"),
            {P("chaveAcessoValidador", fChaveAcessoValidador), P("ChaveRequisicao", AChaveRequisicao),
             P("Estabelecimento", ACodigoEstabelecimento), P("SerialPOS", ASerialPOS), P("Cnpj", fConfig.Emitente.CNPJ),
             P("IcmsBase", AIcmsBase.toFixed(2)), P("ValorTotalVenda", AValorTotalVenda.toFixed(2)),
             P("HabilitarMultiplosPagamentos", "true"), P("HabilitarControleAntiFraude", "false"),
             P("CodigoMoeda", "BRL"), P("EmitirCupomNFCE", "false"), P("OrigemPagamento", "Mesa 999")});
        Registrar(
            QStringLiteral("EnviarPagamento %1: %2").arg(id, r.Recebida ? r.Codigo : QStringLiteral("sem resposta")));
        if (!r.Recebida) {
            throw Exception(QStringLiteral("Sem resposta do Integrador."));
        }
        AMsgRetorno = Campo(r, "Mensagem");
        RespVPFE.Clear();
        RespVPFE.IdPagamento = Campo(r, "IdPagamento").trimmed();
        RespVPFE.MensagemRetorno = AMsgRetorno;
        return r.Codigo == QLatin1String("AP");
    } catch (const std::exception &e) {
        AMsgRetorno = QStringLiteral("Erro Enviar Pagamento.\r") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TSat::VerificarStatusValidador(const QString &AIdPagamento, QString &AMsgRetorno)
{
    using namespace USatServicos;
    try {
        const int idFila = TextToInteger(AIdPagamento);
        const QString id = QString::number(ProximoNumeroSessao());
        const TRespostaIntegrador r =
            fIntegrador->Enviar(id, QStringLiteral("VFP-e"), QStringLiteral("VerificarStatusValidador"),
                                {P("chaveAcessoValidador", fChaveAcessoValidador), P("idFila", QString::number(idFila)),
                                 P("cnpj", fConfig.Emitente.CNPJ)});
        Registrar(QStringLiteral("VerificarStatusValidador %1: %2")
                      .arg(id, r.Recebida ? r.Codigo : QStringLiteral("sem resposta")));
        if (!r.Recebida) {
            throw Exception(QStringLiteral("Sem resposta do Integrador."));
        }
        AMsgRetorno = Campo(r, "CodigoAutorizacao");
        RespVPFE.Clear();
        RespVPFE.BinCartao = Campo(r, "Bin");
        RespVPFE.DonoCartao = Campo(r, "DonoCartao");
        RespVPFE.DataExpiracao = Campo(r, "DataExpiracao");
        RespVPFE.InstituicaoFinanceira = Campo(r, "InstituicaoFinanceira");
        RespVPFE.NumParcelas = TextToIntegerDef(Campo(r, "Parcelas").trimmed());
        RespVPFE.UltimosQuatroDigitos = PadLeft(Campo(r, "UltimosQuatroDigitos").trimmed(), QStringLiteral("0"), 4);
        RespVPFE.CodigoPagamento = Campo(r, "CodigoPagamento");
        RespVPFE.ValorPagamento =
            Currency::fromSql(Campo(r, "ValorPagamento").trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
        RespVPFE.TipoPagamento = CodigoBandeira(Campo(r, "Tipo"));
        RespVPFE.CodigoAutorizacao = AMsgRetorno;
        RespVPFE.MensagemRetorno = AMsgRetorno;
        return r.Codigo == QLatin1String("AP") && !AMsgRetorno.contains(QLatin1String("queue item"));
    } catch (const std::exception &e) {
        AMsgRetorno = QStringLiteral("Erro verificar status.\r") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TSat::EnviarStatusValidador(const QString &AIdPagamento, const QString &ACodigoAutorizacao, const QString &ABin,
                                 const QString &ADonoCartao, const QString &ADataExpiracao,
                                 const QString &AInstituicaoFinanceira, const QString &AParcelas,
                                 const QString &ACodigoPagamento, Currency AValorPagamento, const QString &ATipo,
                                 const QString &AUltimosQuatroDigitos, QString &AMsgRetorno)
{
    using namespace USatServicos;
    try {
        const int parcelas = TextToInteger(AParcelas);
        const int idFila = TextToInteger(AIdPagamento);
        const int ultimos = TextToInteger(AUltimosQuatroDigitos);
        const QString id = QString::number(ProximoNumeroSessao());
        const TRespostaIntegrador r = fIntegrador->Enviar(
            id, QStringLiteral("VFP-e"), QStringLiteral("EnviarStatusPagamento"),
            {P("chaveAcessoValidador", fChaveAcessoValidador), P("CodigoAutorizacao", ACodigoAutorizacao),
             P("Bin", ABin), P("DonoCartao", ADonoCartao), P("DataExpiracao", ADataExpiracao),
             P("InstituicaoFinanceira", AInstituicaoFinanceira), P("Parcelas", QString::number(parcelas)),
             P("CodigoPagamento", ACodigoPagamento), P("ValorPagamento", AValorPagamento.toFixed(2)),
             P("IdFila", QString::number(idFila)), P("Tipo", ATipo),
             P("UltimosQuatroDigitos", QString::number(ultimos))});
        // The card's data is not written to the log.
        Registrar(QStringLiteral("EnviarStatusPagamento %1: %2")
                      .arg(id, r.Recebida ? r.Codigo : QStringLiteral("sem resposta")));
        if (!r.Recebida) {
            throw Exception(QStringLiteral("Sem resposta do Integrador."));
        }
        AMsgRetorno = r.Valor;
        RespVPFE.Clear();
        RespVPFE.IdPagamento = AIdPagamento;
        RespVPFE.CodigoAutorizacao = ACodigoAutorizacao;
        RespVPFE.BinCartao = ABin;
        RespVPFE.DonoCartao = ADonoCartao;
        RespVPFE.DataExpiracao = ADataExpiracao;
        RespVPFE.InstituicaoFinanceira = AInstituicaoFinanceira;
        RespVPFE.NumParcelas = TextToIntegerDef(AParcelas);
        RespVPFE.CodigoPagamento = ACodigoPagamento;
        RespVPFE.ValorPagamento = AValorPagamento;
        RespVPFE.TipoPagamento = ATipo;
        RespVPFE.UltimosQuatroDigitos = AUltimosQuatroDigitos;
        RespVPFE.MensagemRetorno = AMsgRetorno;
        return r.Codigo == QLatin1String("AP");
    } catch (const std::exception &e) {
        AMsgRetorno = QStringLiteral("Erro enviar status.\r") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TSat::RespostaFiscal(const QString &AIdPagamento, const QString &AChaveAcesso, const QString &ANsu,
                          const QString &ANumerodeAprovacao, const QString &ABandeira, const QString &AAdquirente,
                          const QString &AImpressaoFiscal, const QString &ANumeroDocumento, QString &AMsgRetorno)
{
    using namespace USatServicos;
    try {
        const int idFila = TextToInteger(AIdPagamento);
        const QString id = QString::number(ProximoNumeroSessao());
        // The printed text travels as a CDATA section: markup in it stays text.
        const TRespostaIntegrador r = fIntegrador->Enviar(
            id, QStringLiteral("VFP-e"), QStringLiteral("RespostaFiscal"),
            {P("chaveAcessoValidador", fChaveAcessoValidador), P("IdFila", QString::number(idFila)),
             P("ChaveAcesso", AChaveAcesso), P("Nsu", ANsu), P("NumerodeAprovacao", ANumerodeAprovacao),
             P("Bandeira", ABandeira), P("Adquirente", AAdquirente), P("Cnpj", fConfig.Emitente.CNPJ),
             P("ImpressaoFiscal", AImpressaoFiscal, true), P("NumeroDocumento", ANumeroDocumento)});
        Registrar(
            QStringLiteral("RespostaFiscal %1: %2").arg(id, r.Recebida ? r.Codigo : QStringLiteral("sem resposta")));
        if (!r.Recebida) {
            throw Exception(QStringLiteral("Sem resposta do Integrador."));
        }
        AMsgRetorno = r.Valor;
        return r.Codigo == QLatin1String("AP");
    } catch (const std::exception &e) {
        AMsgRetorno = QStringLiteral("Erro resposta fiscal.\r") + QString::fromUtf8(e.what());
        return false;
    }
}

// ---- Configuration shared by the drivers

void TSat::AplicarConfigSat(const TConfigSat *Configuracoes, bool aIntegrador)
{
    if (!Configuracoes) {
        throw ESat(QStringLiteral("Informe as configorações do SAT."));
    }
    TConfigSat c = *Configuracoes;
    QString versao = c.versaoDadosEnt.trimmed();
    versao.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Currency numero = Currency::fromSql(versao, &ok);
    if (!ok) {
        if (!aIntegrador) {
            throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido.").arg(c.versaoDadosEnt));
        }
        c.versaoDadosEnt = QStringLiteral("0");
    } else {
        c.versaoDadosEnt = numero.toFixed(2);
    }
    if (aIntegrador) {
        c.Modelo = mfe_Integrador_XML;
    }
    c.SepararPorMes = Configuracoes->SepararPorMes;
    GuardarConfigSat(c);
}

void TSat::AplicarConfigRede(const TConfigRede *Configuracoes)
{
    if (!Configuracoes) {
        throw ESat(QStringLiteral("Informe as configorações de rede."));
    }
    fRede = *Configuracoes;
}

void TSat::AplicarConfigImpressao(const TConfigImpressao *Configuracoes)
{
    if (!Configuracoes) {
        throw ESat(QStringLiteral("Informe as configorações de impressão."));
    }
    fImpressao = *Configuracoes;
}

std::unique_ptr<TSatStatus> TSat::StatusDosCampos(const QStringList &c)
{
    if (c.size() < 28) {
        return std::make_unique<TSatStatus>();
    }
    const auto dataHora = [&](int i) {
        return c[i].trimmed().isEmpty() ? QDateTime()
                                        : StrToDateTimeByFormat(QStringLiteral("yyyymmddhhnnss"), c[i].trimmed());
    };
    const auto data = [&](int i) {
        return c[i].trimmed().isEmpty()
                   ? QDateTime()
                   : QDateTime(StrToDateByFormat(QStringLiteral("yyyymmdd"), c[i].trimmed()), QTime(0, 0));
    };
    bool ok = false;
    const int estado = c[27].trimmed().toInt(&ok);
    const TSatEstadoOperacao e = ok && estado >= 0 && estado <= 4 ? TSatEstadoOperacao(estado) : sepDESBLOQUEADO;
    const TSatStatusLan lan = c[13].contains(QLatin1String("NAO CONECTADO")) ? sslNAO_CONECTADO : sslCONECTADO;
    const TSatNivelBateria bateria = c[14].contains(QLatin1String("BAIXO"))   ? snbBAIXO
                                     : c[14].contains(QLatin1String("MEDIO")) ? snbMEDIO
                                                                              : snbALTO;
    return std::make_unique<TSatStatus>(c[5], c[8], lan, bateria, c[15], c[16], dataHora(17), c[18], c[19], c[20],
                                        c[21], c[22], dataHora(23), dataHora(24), data(25), data(26), e);
}

namespace USatServicos {

const char *const TiposInter[] = {"ETHE", "WIFI"};
const char *const TiposLan[] = {"DHCP", "PPPoE", "IPFIX"};
const char *const Criptografias[] = {"NONE", "WEP", "WPA-PERSONAL", "WPA-ENTERPRISE"};

QString Escapar(const QString &t)
{
    return t.toHtmlEscaped();
}

template <size_t N> int Posicao(const char *const (&lista)[N], const QString &valor)
{
    for (size_t i = 0; i < N; ++i) {
        if (valor.compare(QLatin1String(lista[i]), Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return 0;
}

QString Marca(const QString &xml, const char *nome)
{
    const QRegularExpression re(QStringLiteral("<%1>(.*)</%1>").arg(QLatin1String(nome)),
                                QRegularExpression::DotMatchesEverythingOption |
                                    QRegularExpression::InvertedGreedinessOption);
    const QString v = re.match(xml).captured(1);
    QString r = v;
    r.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    r.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return r;
}

} // namespace USatServicos

QString TSat::RedeParaXML(const TConfigRede &r)
{
    using namespace USatServicos;
    QString x = QStringLiteral("<config>");
    const auto add = [&x](const char *nome, const QString &valor) {
        x += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nome), Escapar(valor));
    };
    add("tipoInter", QLatin1String(TiposInter[int(r.tipoInter)]));
    if (r.tipoInter == stiWIFI) {
        add("SSID", r.SSID);
        add("seg", QLatin1String(Criptografias[int(r.Criptografia)]));
        add("codigo", r.codigo);
    }
    add("tipoLan", QLatin1String(TiposLan[int(r.Lan.Tipo)]));
    if (r.Lan.Tipo == stlIPFIX) {
        add("lanIP", r.Lan.IP);
        add("lanMask", r.Lan.Mask);
        add("lanGW", r.Lan.GW);
        add("lanDNS1", r.Lan.DNS1);
        add("lanDNS2", r.Lan.DNS2);
    } else if (r.Lan.Tipo == stlPPPoE) {
        add("usuario", r.usuario);
        add("senha", r.senha);
    }
    add("proxy", QString::number(r.Proxy.Proxy));
    if (r.Proxy.Proxy != 0) {
        add("proxy_ip", r.Proxy.Ip);
        add("proxy_porta", QString::number(r.Proxy.Porta));
        add("proxy_user", r.Proxy.Usuario);
        add("proxy_senha", r.Proxy.Senha);
    }
    return x + QStringLiteral("</config>");
}

void TSat::XMLParaRede(const QString &x, TConfigRede &r)
{
    using namespace USatServicos;
    r.Clear();
    r.tipoInter = TSatTipoInterface(Posicao(TiposInter, Marca(x, "tipoInter")));
    r.SSID = Marca(x, "SSID");
    r.Criptografia = TCriptWiFi(Posicao(Criptografias, Marca(x, "seg")));
    r.codigo = Marca(x, "codigo");
    r.Lan.Tipo = TSatTipoLan(Posicao(TiposLan, Marca(x, "tipoLan")));
    r.Lan.IP = Marca(x, "lanIP");
    r.Lan.Mask = Marca(x, "lanMask");
    r.Lan.GW = Marca(x, "lanGW");
    r.Lan.DNS1 = Marca(x, "lanDNS1");
    r.Lan.DNS2 = Marca(x, "lanDNS2");
    r.usuario = Marca(x, "usuario");
    r.senha = Marca(x, "senha");
    r.Proxy.Proxy = Marca(x, "proxy").toInt();
    r.Proxy.Ip = Marca(x, "proxy_ip");
    r.Proxy.Porta = Marca(x, "proxy_porta").toInt();
    r.Proxy.Usuario = Marca(x, "proxy_user");
    r.Proxy.Senha = Marca(x, "proxy_senha");
}

QByteArray TSat::LerArquivoExistente(const QString &NomeArquivo)
{
    if (NomeArquivo.isEmpty()) {
        throw ESat(QStringLiteral("Nome do arquivo em branco."));
    }
    QFile f(NomeArquivo);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        throw ESat(QStringLiteral("Arquivo não encontrado."));
    }
    return f.readAll();
}

void TSat::GravarArquivoRede(const QString &NomeArquivo) const
{
    if (NomeArquivo.isEmpty()) {
        throw ESat(QStringLiteral("Nome do arquivo em branco."));
    }
    QFile f(NomeArquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(RedeParaXML(fRede).toUtf8()) < 0) {
        throw ESat(QStringLiteral("Não foi possível gravar %1: %2").arg(NomeArquivo, f.errorString()));
    }
}

QString TSat::LerArquivoRede(const QString &NomeArquivo)
{
    XMLParaRede(QString::fromUtf8(LerArquivoExistente(NomeArquivo)), fRede);
    return RedeParaXML(fRede);
}
