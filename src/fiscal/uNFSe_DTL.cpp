#include "fiscal/uNFSe_DTL.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UValidadores.h"

#include <QStringList>

namespace {

const QString uNFSe_DTL_FormatoData = QStringLiteral("yyyy-MM-dd");

[[noreturn]] void uNFSe_DTL_Recusa(const char *mensagem)
{
    throw EParamError(QString::fromUtf8(mensagem));
}

// No field is quoted in these files: a separator or a line break inside a value would move
// every later field of its line, so it becomes a blank before anything else is done.
QString uNFSe_DTL_Limpo(const QString &value)
{
    QString r = value;
    for (QChar &c : r) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return r.trimmed();
}

QString uNFSe_DTL_SemSimbolos(const QString &value)
{
    return RemoveSpecialChars(uNFSe_DTL_Limpo(value), false).trimmed();
}

QString uNFSe_DTL_Moeda(Currency value)
{
    return value.toFixed(2);
}

Currency uNFSe_DTL_LerMoeda(const QString &text)
{
    bool ok = false;
    const Currency c = Currency::fromSql(text.trimmed(), &ok);
    return ok ? c : Currency();
}

// Not negative; the field keeps two decimals.
QString uNFSe_DTL_MoedaNaoNegativa(Currency value, const char *mensagem)
{
    if (value < Currency()) {
        uNFSe_DTL_Recusa(mensagem);
    }
    return uNFSe_DTL_Moeda(value);
}

qint64 uNFSe_DTL_LerInteiro(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString uNFSe_DTL_Data(const QDate &value, const char *mensagem)
{
    if (!value.isValid() || value.year() < 1 || value.year() > 9999) {
        uNFSe_DTL_Recusa(mensagem);
    }
    return value.toString(uNFSe_DTL_FormatoData);
}

QDate uNFSe_DTL_LerData(const QString &text)
{
    return QDate::fromString(text, uNFSe_DTL_FormatoData);
}

QString uNFSe_DTL_Booleano(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("2");
}

bool uNFSe_DTL_LerBooleano(const QString &text)
{
    return text == QLatin1String("1");
}

template <class E> E uNFSe_DTL_LerOrdinal(const QString &text, E maximo)
{
    const qint64 n = uNFSe_DTL_LerInteiro(text);
    return (n >= 0 && n <= qint64(maximo)) ? E(n) : E(0);
}

QString uNFSe_DTL_AteMaximo(const QString &value, int maximo, const char *mensagem)
{
    if (value.size() > maximo) {
        uNFSe_DTL_Recusa(mensagem);
    }
    return value;
}

QString uNFSe_DTL_Exato(const QString &value, int tamanho, const char *mensagem)
{
    if (value.size() != tamanho) {
        uNFSe_DTL_Recusa(mensagem);
    }
    return value;
}

// A number read from an outside file that becomes a key: whole, positive, within an unsigned
// column.
void uNFSe_DTL_ExigirNumero(const QString &text, const char *mensagem)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > 4294967295LL) {
        uNFSe_DTL_Recusa(mensagem);
    }
}

void uNFSe_DTL_ExigirMoeda(const QString &text, const char *mensagem)
{
    if (text.trimmed().isEmpty()) {
        return;
    }
    bool ok = false;
    const Currency c = Currency::fromSql(text.trimmed(), &ok);
    if (!ok || c < Currency()) {
        uNFSe_DTL_Recusa(mensagem);
    }
}

QString uNFSe_DTL_Juntar(const QString &tipo, const QStringList &campos)
{
    return tipo + QLatin1Char('|') + campos.join(QLatin1Char('|'));
}

} // namespace

QString NomeArquivoRps(qint64 primeiro, qint64 ultimo)
{
    return QStringLiteral("RPS_de_") + QStringLiteral("%1").arg(primeiro, 7, 10, QLatin1Char('0')) +
           QStringLiteral("_a_") + QStringLiteral("%1").arg(ultimo, 7, 10, QLatin1Char('0')) + QStringLiteral(".txt");
}

QStringList CamposLinhaNfse(const QString &linha, int minimo)
{
    const QStringList campos = linha.split(QLatin1Char('|'));
    if (campos.size() < minimo) {
        throw EListError(QStringLiteral("A linha tem %1 campo(s); são esperados %2.").arg(campos.size()).arg(minimo));
    }
    return campos;
}

// ---- TTomadorDTL

void TTomadorDTL::SetCpfCnpj(const QString &value)
{
    const QString v = uNFSe_DTL_SemSimbolos(value);
    if (v.size() == 11) {
        if (!IsValidCPF(v)) {
            uNFSe_DTL_Recusa("CPF inválido");
        }
        fTCpfCnpj = v;
    } else if (v.size() == 14) {
        if (!IsValidCNPJ(v)) {
            uNFSe_DTL_Recusa("CNPJ inválido");
        }
        fTCpfCnpj = v.toUpper();
    } else {
        uNFSe_DTL_Recusa("Tamanho inválido do CPF/CNPF");
    }
}

void TTomadorDTL::SetNome(const QString &value)
{
    fTNom = uNFSe_DTL_AteMaximo(RemoveAccents(uNFSe_DTL_Limpo(value)), 100, "Tamanho inválido do Nome");
}

void TTomadorDTL::SetInscricaoMuni(const QString &value)
{
    fTIns = uNFSe_DTL_AteMaximo(uNFSe_DTL_SemSimbolos(value), 5, "Tamanho inválido da inscrição municipal");
}

void TTomadorDTL::SetLogradouro(const QString &value)
{
    fTLog = uNFSe_DTL_AteMaximo(RemoveAccents(uNFSe_DTL_Limpo(value)), 255, "Tamanho inválido do logradouro");
}

void TTomadorDTL::SetNumero(const QString &value)
{
    fTNum = uNFSe_DTL_AteMaximo(uNFSe_DTL_Limpo(value), 20, "Tamanho inválido do número");
}

void TTomadorDTL::SetComplemento(const QString &value)
{
    fTCpl = uNFSe_DTL_Limpo(value).left(60);
}

void TTomadorDTL::SetBairro(const QString &value)
{
    fTBai = RemoveAccents(uNFSe_DTL_Limpo(value).left(60));
}

void TTomadorDTL::SetCEP(const QString &value)
{
    fTCep = uNFSe_DTL_Exato(uNFSe_DTL_SemSimbolos(value), 8, "Tamanho inválido do CEP");
}

void TTomadorDTL::SetCidade(const QString &value)
{
    fTCid = uNFSe_DTL_Exato(uNFSe_DTL_Limpo(value), 7, "Tamanho inválido do código da cidade");
}

void TTomadorDTL::SetUF(const QString &value)
{
    fTUf = uNFSe_DTL_Exato(uNFSe_DTL_SemSimbolos(value), 2, "Tamanho inválido do código da UF");
}

void TTomadorDTL::SetTelefone(const QString &value)
{
    fTTel = uNFSe_DTL_AteMaximo(uNFSe_DTL_SemSimbolos(value), 10, "Tamanho inválido do telefone");
}

void TTomadorDTL::SetEMail(const QString &value)
{
    const QString v = uNFSe_DTL_Limpo(value);
    if (!v.isEmpty() && (!v.contains(QLatin1Char('@')) || !v.contains(QLatin1Char('.')))) {
        uNFSe_DTL_Recusa("E-mail inválido");
    }
    fTEml = v;
}

// ---- ANfseDTL

ANfseDTL::ANfseDTL() : fTomador(std::make_unique<TTomadorDTL>()) {}

ANfseDTL::~ANfseDTL() = default;

qint64 ANfseDTL::RPSNumero() const
{
    return uNFSe_DTL_LerInteiro(fRpsNum);
}
QDate ANfseDTL::DataEmissao() const
{
    return uNFSe_DTL_LerData(fDtEmissao);
}
qint64 ANfseDTL::Quantidade() const
{
    return uNFSe_DTL_LerInteiro(fSrvQtd);
}
Currency ANfseDTL::ValorUnitario() const
{
    return uNFSe_DTL_LerMoeda(fSrvVun);
}
Currency ANfseDTL::PIS() const
{
    return uNFSe_DTL_LerMoeda(fPis);
}
Currency ANfseDTL::COFINS() const
{
    return uNFSe_DTL_LerMoeda(fCofins);
}
Currency ANfseDTL::IRRF() const
{
    return uNFSe_DTL_LerMoeda(fIrrf);
}
Currency ANfseDTL::CSLL() const
{
    return uNFSe_DTL_LerMoeda(fCsll);
}
Currency ANfseDTL::DescontoCondicional() const
{
    return uNFSe_DTL_LerMoeda(fDscCon);
}
Currency ANfseDTL::DescontoIncondicional() const
{
    return uNFSe_DTL_LerMoeda(fDscInc);
}
Currency ANfseDTL::OutrasRetencoes() const
{
    return uNFSe_DTL_LerMoeda(fOtRet);
}
Currency ANfseDTL::Deducoes() const
{
    return uNFSe_DTL_LerMoeda(fDed);
}
bool ANfseDTL::ISSRetido() const
{
    return uNFSe_DTL_LerBooleano(fIssRet);
}
TTributacao ANfseDTL::NaturezaOperacao() const
{
    return uNFSe_DTL_LerOrdinal<TTributacao>(fNOp, TTributacao::tForaMunicipio);
}
TRegimeTributacao ANfseDTL::RegimeTributacao() const
{
    return uNFSe_DTL_LerOrdinal<TRegimeTributacao>(fRegTrib, TRegimeTributacao::rtMEI);
}
bool ANfseDTL::SimplesNacional() const
{
    return uNFSe_DTL_LerBooleano(fOptSN);
}

void ANfseDTL::SetRPSNumero(qint64 value)
{
    fRpsNum = QString::number(value);
}

void ANfseDTL::SetNFSeCodVer(const QString &value)
{
    fNfseCodVer = uNFSe_DTL_Exato(uNFSe_DTL_SemSimbolos(value), 8, "Tamanho inválido do código de verificação");
}

void ANfseDTL::SetDataEmissao(const QDate &value)
{
    fDtEmissao = uNFSe_DTL_Data(value, "Data de emissão inválida");
}

void ANfseDTL::SetCNAE(const QString &value)
{
    const QString v = uNFSe_DTL_SemSimbolos(value);
    if (v.size() != 6 && v.size() != 7) {
        uNFSe_DTL_Recusa("Tamanho inválido do CNAE");
    }
    fCnae = PadLeft(v, QStringLiteral("0"), 7);
}

void ANfseDTL::SetServicoCodigo(const QString &value)
{
    const QString v = uNFSe_DTL_SemSimbolos(value);
    if (v.size() != 3 && v.size() != 4) {
        uNFSe_DTL_Recusa("Tamanho inválido do código de serviço");
    }
    fSrvCod = v;
}

void ANfseDTL::SetQuantidade(qint64 value)
{
    if (value < 1) {
        uNFSe_DTL_Recusa("A quantidade deve ser maior que zero");
    }
    fSrvQtd = QString::number(value);
}

void ANfseDTL::SetValorUnitario(Currency value)
{
    if (value <= Currency()) {
        uNFSe_DTL_Recusa("O valor unitário deve ser maior que zero");
    }
    fSrvVun = uNFSe_DTL_Moeda(value);
}

void ANfseDTL::SetDescricao(const QString &value)
{
    fSrvDsc =
        uNFSe_DTL_AteMaximo(RemoveAccents(uNFSe_DTL_Limpo(value)), 1000, "Tamanho inválido da descrição do serviço");
}

void ANfseDTL::SetLogradouro(const QString &value)
{
    fLprEnd = uNFSe_DTL_AteMaximo(uNFSe_DTL_Limpo(value), 255, "Tamanho inválido do Endereço de prestação do serviço");
}

void ANfseDTL::SetCidade(const QString &value)
{
    fLprCId = uNFSe_DTL_Exato(uNFSe_DTL_Limpo(value), 7, "Tamanho inválido do código da cidade");
}

void ANfseDTL::SetCodigoUF(const QString &value)
{
    fLprUf = uNFSe_DTL_Exato(uNFSe_DTL_Limpo(value), 2, "Tamanho inválido do código da UF de prestação do serviço");
}

void ANfseDTL::SetPIS(Currency value)
{
    fPis = uNFSe_DTL_MoedaNaoNegativa(value, "O PIS deve ser maior ou igual a zero");
}
void ANfseDTL::SetCOFINS(Currency value)
{
    fCofins = uNFSe_DTL_MoedaNaoNegativa(value, "O COFINS deve ser maior ou igual a zero");
}
void ANfseDTL::SetIRRF(Currency value)
{
    fIrrf = uNFSe_DTL_MoedaNaoNegativa(value, "O IRRF deve ser maior ou igual a zero");
}
void ANfseDTL::SetCSLL(Currency value)
{
    fCsll = uNFSe_DTL_MoedaNaoNegativa(value, "O CSLL deve ser maior ou igual a zero");
}
void ANfseDTL::SetDescontoCondicional(Currency value)
{
    fDscCon = uNFSe_DTL_MoedaNaoNegativa(value, "O desconto condicional deve ser maior ou igual a zero");
}
void ANfseDTL::SetDescontoIncondicional(Currency value)
{
    fDscInc = uNFSe_DTL_MoedaNaoNegativa(value, "O desconto incondicional deve ser maior ou igual a zero");
}
void ANfseDTL::SetOutrasRetencoes(Currency value)
{
    fOtRet = uNFSe_DTL_MoedaNaoNegativa(value, "O valor de Outras Retençoes deve ser maior ou igual a zero");
}
void ANfseDTL::SetDeducoes(Currency value)
{
    fDed = uNFSe_DTL_MoedaNaoNegativa(value, "A Dedução permitida deve ser maior ou igual a zero");
}
void ANfseDTL::SetISSRetido(bool value)
{
    fIssRet = uNFSe_DTL_Booleano(value);
}
void ANfseDTL::SetNaturezaOperacao(TTributacao value)
{
    fNOp = QString::number(int(value));
}
void ANfseDTL::SetRegimeTributacao(TRegimeTributacao value)
{
    fRegTrib = QString::number(int(value));
}
void ANfseDTL::SetSimplesNacional(bool value)
{
    fOptSN = uNFSe_DTL_Booleano(value);
}

void ANfseDTL::SetMotivoCancelamento(const QString &value)
{
    fMotCan =
        uNFSe_DTL_AteMaximo(RemoveAccents(uNFSe_DTL_Limpo(value)), 255, "Tamanho inválido do motivo do cancelamento");
}

void ANfseDTL::SetObservacao(const QString &value)
{
    fObs = uNFSe_DTL_AteMaximo(uNFSe_DTL_Limpo(value), 1000, "Tamanho inválido da observação");
}

// ---- TRpsDTL

QString TRpsDTL::ToString() const
{
    if (fCancelado) {
        return uNFSe_DTL_Juntar(QStringLiteral("C"), {fRpsNum, fNfseCodVer, fDtEmissao, fMotCan});
    }
    const TTomadorDTL &t = *fTomador;
    return uNFSe_DTL_Juntar(QStringLiteral("N"), {fRpsNum,        fNfseCodVer,  fDtEmissao,
                                                  t.CpfCnpj(),    t.Nome(),     t.InscricaoMuni(),
                                                  t.Logradouro(), t.Numero(),   t.Complemento(),
                                                  t.Bairro(),     t.CEP(),      t.Cidade(),
                                                  t.UF(),         t.Telefone(), t.EMail(),
                                                  fCnae,          fSrvCod,      fSrvQtd,
                                                  fSrvVun,        fSrvDsc,      fLprEnd,
                                                  fLprCId,        fLprUf,       fPis,
                                                  fCofins,        fIrrf,        fInss,
                                                  fCsll,          fDscCon,      fDscInc,
                                                  fOtRet,         fDed,         fIssRet,
                                                  fNOp,           fRegTrib,     fOptSN,
                                                  fIctCult,       fAliqSN,      fObs});
}

Currency TRpsDTL::AliquotaSN() const
{
    return uNFSe_DTL_LerMoeda(fAliqSN);
}
bool TRpsDTL::InsentivoCultural() const
{
    return uNFSe_DTL_LerBooleano(fIctCult);
}
Currency TRpsDTL::INSS() const
{
    return uNFSe_DTL_LerMoeda(fInss);
}
void TRpsDTL::SetAliquotaSN(Currency value)
{
    fAliqSN = uNFSe_DTL_MoedaNaoNegativa(value, "A aliquota do simplies nacional deve ser maior ou igual a zero");
}
void TRpsDTL::SetInsentivoCultural(bool value)
{
    fIctCult = uNFSe_DTL_Booleano(value);
}
void TRpsDTL::SetINSS(Currency value)
{
    fInss = uNFSe_DTL_MoedaNaoNegativa(value, "O INSS deve ser maior ou igual a zero");
}

// ---- TNfseDTL

QString TNfseDTL::ToString() const
{
    const TTomadorDTL &t = *fTomador;
    return uNFSe_DTL_Juntar(QStringLiteral("N"), {fNfseNum,       fNfseSer,     fNfseCodVer,
                                                  fRpsNum,        fNfseDta,     fNfseComp,
                                                  t.CpfCnpj(),    t.Nome(),     t.InscricaoMuni(),
                                                  t.Logradouro(), t.Numero(),   t.Complemento(),
                                                  t.Bairro(),     t.CEP(),      t.Cidade(),
                                                  t.UF(),         t.Telefone(), t.EMail(),
                                                  fCnae,          fSrvCod,      fSrvQtd,
                                                  fSrvVun,        fSrvVtl,      fSrvDsc,
                                                  fLprEnd,        fLprCId,      fLprUf,
                                                  fPis,           fCofins,      fIrrf,
                                                  fCsll,          fRetFed,      fDscCon,
                                                  fDscInc,        fOtRet,       fIssRet,
                                                  fValLiq,        fNOp,         fRegTrib,
                                                  fOptSN,         fDed,         fBasCalc,
                                                  fAliq,          fIss,         fObs,
                                                  fStatus,        fMtvClm,      fDtaClm});
}

void TNfseDTL::LerLinha(const QString &linha)
{
    const QStringList c = CamposLinhaNfse(linha, 49);
    // Checked before anything is kept, so that a refused line leaves the record as it was.
    uNFSe_DTL_ExigirNumero(c[1], "Número da NFS-e inválido");
    uNFSe_DTL_ExigirNumero(c[4], "Número do RPS inválido");
    const QString codVer = uNFSe_DTL_SemSimbolos(c[3]);
    uNFSe_DTL_Exato(codVer, 8, "Tamanho inválido do código de verificação");
    uNFSe_DTL_ExigirMoeda(c[32], "O total de retenções federais deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[33], "O desconto condicional deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[34], "O desconto incondicional deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[35], "O valor de Outras Retençoes deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[37], "O valor líquido da NFS-e deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[41], "A Dedução permitida deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[42], "A base de cálculo deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[43], "A aliquota deve ser maior ou igual a zero");
    uNFSe_DTL_ExigirMoeda(c[44], "O ISS deve ser maior ou igual a zero");

    TTomadorDTL tomador;
    tomador.SetCpfCnpj(c[7]);
    tomador.SetNome(c[8]);
    tomador.SetInscricaoMuni(c[9]);
    tomador.SetLogradouro(c[10]);
    tomador.SetNumero(c[11]);
    tomador.SetComplemento(c[12]);
    tomador.SetBairro(c[13]);
    tomador.SetCEP(c[14]);
    tomador.SetCidade(c[15]);
    tomador.SetUF(c[16]);
    tomador.SetTelefone(c[17]);
    tomador.SetEMail(c[18]);
    *fTomador = tomador;

    fNfseNum = c[1];
    fNfseSer = c[2];
    fNfseCodVer = codVer;
    fRpsNum = c[4];
    fNfseDta = c[5];
    fNfseComp = c[6];
    fCnae = c[19];
    fSrvCod = c[20];
    fSrvQtd = c[21];
    fSrvVun = c[22];
    fSrvVtl = c[23];
    fSrvDsc = c[24];
    fLprEnd = c[25];
    fLprCId = c[26];
    fLprUf = c[27];
    fPis = c[28];
    fCofins = c[29];
    fIrrf = c[30];
    fCsll = c[31];
    fRetFed = c[32];
    fDscCon = c[33];
    fDscInc = c[34];
    fOtRet = c[35];
    fIssRet = c[36];
    fValLiq = c[37];
    fNOp = c[38];
    fRegTrib = c[39];
    fOptSN = c[40];
    fDed = c[41];
    fBasCalc = c[42];
    fAliq = c[43];
    fIss = c[44];
    fObs = c[45];
    fStatus = c[46];
    fMtvClm = c[47];
    fDtaClm = c[48];
}

qint64 TNfseDTL::NFSeNumero() const
{
    return uNFSe_DTL_LerInteiro(fNfseNum);
}
qint64 TNfseDTL::Serie() const
{
    return uNFSe_DTL_LerInteiro(fNfseSer);
}
Currency TNfseDTL::TotalServico() const
{
    return uNFSe_DTL_LerMoeda(fSrvVtl);
}
Currency TNfseDTL::RetencoesFederais() const
{
    return uNFSe_DTL_LerMoeda(fRetFed);
}
Currency TNfseDTL::ValorLiquido() const
{
    return uNFSe_DTL_LerMoeda(fValLiq);
}
Currency TNfseDTL::BaseCalculo() const
{
    return uNFSe_DTL_LerMoeda(fBasCalc);
}
Currency TNfseDTL::Aliquota() const
{
    return uNFSe_DTL_LerMoeda(fAliq);
}
Currency TNfseDTL::ISS() const
{
    return uNFSe_DTL_LerMoeda(fIss);
}
TStatusServico TNfseDTL::Status() const
{
    return uNFSe_DTL_LerOrdinal<TStatusServico>(fStatus, TStatusServico::snfCancelada);
}
QDate TNfseDTL::DataCancelamento() const
{
    return uNFSe_DTL_LerData(fDtaClm);
}

void TNfseDTL::SetNFSeNumero(qint64 value)
{
    fNfseNum = QString::number(value);
}
void TNfseDTL::SetSerie(qint64 value)
{
    fNfseSer = QString::number(value);
}

void TNfseDTL::SetCompetencia(const QString &value)
{
    const QString v = uNFSe_DTL_Exato(uNFSe_DTL_Limpo(value), 7, "Tamanho inválido da competencia");
    bool okMes = false;
    bool okAno = false;
    const int mes = v.left(2).toInt(&okMes);
    const int ano = v.right(4).toInt(&okAno);
    if (!okMes || !okAno || ano < 1 || !QDate(ano, mes, 1).isValid()) {
        uNFSe_DTL_Recusa("Competência inválida");
    }
    fNfseComp = v;
}

void TNfseDTL::SetTotalServico(Currency value)
{
    fSrvVtl = uNFSe_DTL_MoedaNaoNegativa(value, "O valor total do serviço deve ser maior ou igual a zero");
}
void TNfseDTL::SetRetencoesFederais(Currency value)
{
    fRetFed = uNFSe_DTL_MoedaNaoNegativa(value, "O total de retenções federais deve ser maior ou igual a zero");
}
void TNfseDTL::SetValorLiquido(Currency value)
{
    fValLiq = uNFSe_DTL_MoedaNaoNegativa(value, "O valor líquido da NFS-e deve ser maior ou igual a zero");
}
void TNfseDTL::SetBaseCalculo(Currency value)
{
    fBasCalc = uNFSe_DTL_MoedaNaoNegativa(value, "A base de cálculo deve ser maior ou igual a zero");
}
void TNfseDTL::SetAliquota(Currency value)
{
    fAliq = uNFSe_DTL_MoedaNaoNegativa(value, "A aliquota deve ser maior ou igual a zero");
}
void TNfseDTL::SetISS(Currency value)
{
    fIss = uNFSe_DTL_MoedaNaoNegativa(value, "O ISS deve ser maior ou igual a zero");
}
void TNfseDTL::SetStatus(TStatusServico value)
{
    fStatus = QString::number(int(value));
}
void TNfseDTL::SetDataCancelamento(const QDate &value)
{
    fDtaClm = uNFSe_DTL_Data(value, "Data de cancelamento inválida");
}

// ---- TEnvioDTL

QString TEnvioDTL::ToString() const
{
    return uNFSe_DTL_Juntar(QStringLiteral("A"), {fVersao, fDtaIni, fDtaFim, fQtdeRps, fTipoProc});
}

QDate TEnvioDTL::DataInicio() const
{
    return uNFSe_DTL_LerData(fDtaIni);
}
QDate TEnvioDTL::DataFim() const
{
    return uNFSe_DTL_LerData(fDtaFim);
}
qint64 TEnvioDTL::Quantidade() const
{
    return uNFSe_DTL_LerInteiro(fQtdeRps);
}
TTipoProcessamento TEnvioDTL::Processamento() const
{
    return fTipoProc == QLatin1String("P") ? TTipoProcessamento::tpProducao : TTipoProcessamento::tpHomologacao;
}
void TEnvioDTL::SetVersao(const QString &value)
{
    fVersao = uNFSe_DTL_Limpo(value);
}
void TEnvioDTL::SetDataInicio(const QDate &value)
{
    fDtaIni = uNFSe_DTL_Data(value, "Data inicial inválida");
}
void TEnvioDTL::SetDataFim(const QDate &value)
{
    fDtaFim = uNFSe_DTL_Data(value, "Data final inválida");
}
void TEnvioDTL::SetQuantidade(qint64 value)
{
    fQtdeRps = QString::number(value);
}
void TEnvioDTL::SetProcessamento(TTipoProcessamento value)
{
    fTipoProc = value == TTipoProcessamento::tpProducao ? QStringLiteral("P") : QStringLiteral("H");
}

// ---- TAutorizacaoDTL

void TAutorizacaoDTL::LerLinha(const QString &linha)
{
    const QStringList c = CamposLinhaNfse(linha, 6);
    fVersao = c[1];
    fProtocolo = c[2];
    fData = c[3];
    fNumIni = c[4];
    fQtdeRps = c[5];
}

QDate TAutorizacaoDTL::Data() const
{
    return uNFSe_DTL_LerData(fData);
}
qint64 TAutorizacaoDTL::RpsInicial() const
{
    return uNFSe_DTL_LerInteiro(fNumIni);
}
qint64 TAutorizacaoDTL::Quantidade() const
{
    return uNFSe_DTL_LerInteiro(fQtdeRps);
}
void TAutorizacaoDTL::SetVersao(const QString &value)
{
    fVersao = uNFSe_DTL_Limpo(value);
}
void TAutorizacaoDTL::SetProtocolo(const QString &value)
{
    fProtocolo = uNFSe_DTL_Exato(uNFSe_DTL_Limpo(value), 8, "Tamanho inválido do Protocolo");
}
void TAutorizacaoDTL::SetData(const QDate &value)
{
    fData = uNFSe_DTL_Data(value, "Data inválida");
}
void TAutorizacaoDTL::SetRpsInicial(qint64 value)
{
    fNumIni = QString::number(value);
}
void TAutorizacaoDTL::SetQuantidade(qint64 value)
{
    fQtdeRps = QString::number(value);
}

// ---- TRegistroDTL

void TRegistroDTL::LerLinha(const QString &linha)
{
    const QStringList c = CamposLinhaNfse(linha, 3);
    uNFSe_DTL_ExigirNumero(c[1], "Número do RPS inválido");
    const QString codVer = uNFSe_DTL_SemSimbolos(c[2]);
    uNFSe_DTL_Exato(codVer, 8, "Tamanho inválido do código de verificação");
    fRpsNum = c[1].trimmed();
    fRpsCodVer = codVer;
}

qint64 TRegistroDTL::RpsNum() const
{
    return uNFSe_DTL_LerInteiro(fRpsNum);
}
void TRegistroDTL::SetRpsNum(qint64 value)
{
    fRpsNum = QString::number(value);
}
void TRegistroDTL::SetRpsCodVer(const QString &value)
{
    fRpsCodVer = uNFSe_DTL_Exato(uNFSe_DTL_SemSimbolos(value), 8, "Tamanho inválido do código de verificação");
}

// ---- TRecebimentoDTL

void TRecebimentoDTL::LerLinha(const QString &linha)
{
    const QStringList c = CamposLinhaNfse(linha, 4);
    fVersao = c[1];
    fNfseIni = c[2];
    fQtdeNfse = c[3];
}

qint64 TRecebimentoDTL::NfseInicial() const
{
    return uNFSe_DTL_LerInteiro(fNfseIni);
}
qint64 TRecebimentoDTL::Quantidade() const
{
    return uNFSe_DTL_LerInteiro(fQtdeNfse);
}
void TRecebimentoDTL::SetVersao(const QString &value)
{
    fVersao = uNFSe_DTL_Limpo(value);
}
void TRecebimentoDTL::SetNfseInicial(qint64 value)
{
    fNfseIni = QString::number(value);
}
void TRecebimentoDTL::SetQuantidade(qint64 value)
{
    fQtdeNfse = QString::number(value);
}

// ---- lists

void TListaRPS::SetObject(qsizetype aIndex, TRpsDTL *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

void TListaNFSe::SetObject(qsizetype aIndex, TNfseDTL *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

void TListaRegistro::SetObject(qsizetype aIndex, TRegistroDTL *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}
