#include "devices/UDPOS.h"

#include "core/Exception.h"
#include "core/UConfig.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace UDPOS {

// The driver's exports: every call takes zero-terminated 8-bit texts in buffers that the
// program allocates and gives a 32-bit result code.
using FnSemArgumentos = int (*)();
using Fn1 = int (*)(char *);
using Fn2 = int (*)(char *, char *);
using Fn3 = int (*)(char *, char *, char *);
using Fn4 = int (*)(char *, char *, char *, char *);
using Fn9 = int (*)(char *, char *, char *, char *, char *, char *, char *, char *, char *);
using Fn11 = int (*)(char *, char *, char *, char *, char *, char *, char *, char *, char *, char *, char *);

constexpr int RetornoNaoEfetuada = 11;

// A text buffer of the given width, zero-terminated, with room to spare should the library
// write past the width it was given.
QByteArray Campo(const QString &texto, int largura)
{
    QByteArray b = texto.toLatin1();
    const qsizetype tamanho = qMax<qsizetype>(largura, b.size()) + 33;
    b.append(QByteArray(tamanho - b.size(), '\0'));
    return b;
}

QString Texto(const QByteArray &campo)
{
    return QString::fromLatin1(campo.constData(), qstrnlen(campo.constData(), size_t(campo.size())));
}

QStringList LerLinhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString texto = QString::fromLatin1(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texto.endsWith(QLatin1Char('\n'))) {
        texto.chop(1);
    }
    return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
}

QString Trecho(const QString &registro, int posicao, int tamanho)
{
    return registro.mid(posicao - 1, tamanho);
}

TTEF &Tef()
{
    return *TConfigIni::GetInstance()->TEF();
}

} // namespace UDPOS

struct TDPOS::TExportacoes
{
    UDPOS::FnSemArgumentos InicializaDPOS = nullptr;
    UDPOS::FnSemArgumentos FinalizaDPOS = nullptr;
    UDPOS::Fn9 TransacaoCartaoCreditoCompleta = nullptr;
    UDPOS::Fn11 TransacaoCartaoDebitoCompleta = nullptr;
    UDPOS::Fn4 TransacaoCartaoVoucherCompleta = nullptr;
    UDPOS::Fn1 ConfirmaCartaoCredito = nullptr;
    UDPOS::Fn1 ConfirmaCartaoDebito = nullptr;
    UDPOS::Fn1 ConfirmaCartaoVoucher = nullptr;
    UDPOS::Fn1 TransacaoCancelamentoPagamento = nullptr;
    UDPOS::Fn1 ConfirmaCartao = nullptr;
    UDPOS::Fn1 TransacaoConsultaParcelas = nullptr;
    UDPOS::Fn1 TransacaoResumoVendas = nullptr;
    UDPOS::FnSemArgumentos TransacaoReimpressaoCupom = nullptr;
    UDPOS::FnSemArgumentos FinalizaTransacao = nullptr;
    UDPOS::Fn1 ObtemLogUltimaTransacao = nullptr;
    UDPOS::Fn3 IdentificacaoAutomacaoComercial = nullptr;
    UDPOS::Fn2 TransacaoResgatePremio = nullptr;
    // Bound with the others, never called by this client.
    void *TransacaoCheque = nullptr;
    void *TransacaoCartaoCredito = nullptr;
    void *TransacaoCartaoDebito = nullptr;
    void *TransacaoCartaoVoucher = nullptr;
    void *TransacaoPreAutorizacaoCartaoCredito = nullptr;
    void *TransacaoManualPOSCompleta = nullptr;
};

TDPOS::TDPOS() : m_fn(std::make_unique<TExportacoes>())
{
    TabelaRedesAut = {
        "0001=Cielo",
        "0002=D-TEF 5",
        "0003=Nexxera",
        "0004=CooperCard",
        "0005=Vida Link",
        "0006=Oboé",
        "0007=Redecard",
        "0008=PrevSaúde",
        "0009=Dacasa",
        "0010=Comunix",
        "0011=EDM",
        "0012=Paggo",
        "0013=IBI Gen",
        "0014=Credi-Shop",
        "0015=Sicredi",
        "0016=Credmais",
        "0017=Amex",
        "0018=Tecban",
        "0019=Validata",
        "0020=Ultragaz",
        "0021=Fan Card",
        "0022=GetNet",
        "0023=Banrisul",
        "0024=One Card",
        "0025=IBI",
        "0026=GetNet LAC",
        "0027=Banescard",
        "0028=Neus",
        "0029=Central Card",
        "0030=Orbitall",
        "0031=Aura",
        "0032=Hipercard",
        "0033=UseCred",
        "0034=ComproCard",
        "0035=Itaú",
        "0036=Bradesco",
        "0037=Serasa",
        "0038=Special Card",
        "0039=ACSP",
        "0040=Teledata",
        "0041=Tivit",
        "0042=CDL Rio",
        "0043=Bozano",
        "0044=Fininvest",
        "0045=Qualycard",
        "0046=Direção",
        "0047=Multicheque",
        "0048=Poupcard",
        "0049=Sorocred",
        "0050=Chq Cardápio",
        "0051=Vale Refeição",
        "0052=SPC Brasil",
        "0053=SPC Poa",
        "0054=Losango",
        "0055=Zogbi",
        "0056=SPC Londrina",
        "0057=ACC Card",
        "0058=PortalCard",
        "0059=Corres Bancário",
        "0060=Resomaq",
        "0061=Softway",
        "0062=Intellisys",
        "0063=Banpará",
        "0064=Evangélico",
        "0065=Vale Card",
        "0066=Worker Card",
        "0067=Banese",
        "0068=PamCard",
        "0069=Telenet",
        "0070=Private Direção",
        "0071=Senffnet",
        "0072=ChequePre",
        "0073=PBM ePharma",
        "0074=PBM GetNet",
        "0075=PBM SevenPDV",
        "0076=PBM Funcional",
        "0077=Sysdata",
        "0078=ACPR",
        "0079=Policard",
        "0080=Expansiva",
        "0081=Credsystem",
        "0082=SmartShop",
        "0083=TelecomNet",
        "0084=CrediAliment",
        "0085=CheckExpress",
        "0086=WAPPA",
        "0087=Simers",
        "0088=Aut Dir Crachá",
        "0089=UpSight",
        "0090=Tendência",
        "0091=Autorizador POS",
        "0092=Accor",
        "0093=Cartesys 94",
        "00RV=95 Comunix Visa",
        "0096=DMCard",
        "0097=3ia",
        "0098=FirstData",
        "0099=SMC",
        "0100=Febraban",
        "0101=Siga Cred",
        "0102=Guedes Card",
        "0103=BR Premmia",
        "0104=Trel",
        "0105=epay",
        "0106=ICI",
        "0107=Netpoints",
        "0108=Algorix",
        "0109=Borba Card",
        "0110=Givex",
        "0111=Elavon",
        "0112=OrgCard",
        "0113=CSU",
        "0114=ECX Card",
        "0115=Brasil Card",
        "0116=Nalin",
        "0117=Libercard",
        "0118=Smart.Net",
        "0119=Mettacard",
        "0120=Rodobens",
        "0121=Global Payments",
        "0122=Sollus",
        "0123=Now Prepay",
        "0126=Nutricash",
        "0127=Stone",
        "0128=Ecopag",
        "0129=Cabal",
        "0130=Tribanco",
        "0131=Biz",
        "0136=Sipag",
    };
}

TDPOS::~TDPOS() = default;

bool TDPOS::CarregaDLLDPOS()
{
    LiberaDLLDPOS();
    if (!m_biblioteca.Carregar(UDPOS::Tef().BibliotecaDPOS())) {
        RegistrarFalhaTEF(QStringLiteral("TDPOS.CarregaDLLDPOS: ") + m_biblioteca.Erro());
        return false;
    }
    TExportacoes &f = *m_fn;
    const TBibliotecaDinamica &b = m_biblioteca;
    f.InicializaDPOS = b.Funcao<UDPOS::FnSemArgumentos>("InicializaDPOS");
    f.FinalizaDPOS = b.Funcao<UDPOS::FnSemArgumentos>("FinalizaDPOS");
    f.TransacaoCartaoCreditoCompleta = b.Funcao<UDPOS::Fn9>("TransacaoCartaoCreditoCompleta");
    f.TransacaoCartaoDebitoCompleta = b.Funcao<UDPOS::Fn11>("TransacaoCartaoDebitoCompleta");
    f.TransacaoCartaoVoucherCompleta = b.Funcao<UDPOS::Fn4>("TransacaoCartaoVoucherCompleta");
    f.ConfirmaCartaoCredito = b.Funcao<UDPOS::Fn1>("ConfirmaCartaoCredito");
    f.ConfirmaCartaoDebito = b.Funcao<UDPOS::Fn1>("ConfirmaCartaoDebito");
    f.ConfirmaCartaoVoucher = b.Funcao<UDPOS::Fn1>("ConfirmaCartaoVoucher");
    f.TransacaoCancelamentoPagamento = b.Funcao<UDPOS::Fn1>("TransacaoCancelamentoPagamento");
    f.ConfirmaCartao = b.Funcao<UDPOS::Fn1>("ConfirmaCartao");
    f.TransacaoConsultaParcelas = b.Funcao<UDPOS::Fn1>("TransacaoConsultaParcelas");
    f.TransacaoResumoVendas = b.Funcao<UDPOS::Fn1>("TransacaoResumoVendas");
    f.TransacaoReimpressaoCupom = b.Funcao<UDPOS::FnSemArgumentos>("TransacaoReimpressaoCupom");
    f.FinalizaTransacao = b.Funcao<UDPOS::FnSemArgumentos>("FinalizaTransacao");
    f.ObtemLogUltimaTransacao = b.Funcao<UDPOS::Fn1>("ObtemLogUltimaTransacao");
    f.IdentificacaoAutomacaoComercial = b.Funcao<UDPOS::Fn3>("IdentificacaoAutomacaoComercial");
    f.TransacaoResgatePremio = b.Funcao<UDPOS::Fn2>("TransacaoResgatePremio");
    f.TransacaoCheque = b.Simbolo("TransacaoCheque");
    f.TransacaoCartaoCredito = b.Simbolo("TransacaoCartaoCredito");
    f.TransacaoCartaoDebito = b.Simbolo("TransacaoCartaoDebito");
    f.TransacaoCartaoVoucher = b.Simbolo("TransacaoCartaoVoucher");
    f.TransacaoPreAutorizacaoCartaoCredito = b.Simbolo("TransacaoPreAutorizacaoCartaoCredito");
    f.TransacaoManualPOSCompleta = b.Simbolo("TransacaoManualPOSCompleta");
    return true;
}

void TDPOS::LiberaDLLDPOS()
{
    *m_fn = TExportacoes();
    m_biblioteca.Liberar();
}

// Loads the library, does the work and unloads it, also after an error, which comes back
// prefixed with the operation's name.
template <class F> auto TDPOS::ComBiblioteca(const char *operacao, F &&trabalho)
{
    CarregaDLLDPOS();
    try {
        auto resultado = trabalho();
        LiberaDLLDPOS();
        return resultado;
    } catch (const Exception &e) {
        LiberaDLLDPOS();
        Exception::raiseWithPrefix(QStringLiteral("TDPOS.") + QLatin1String(operacao), e.message());
    }
}

void TDPOS::VerificaRetorno(int codigo)
{
    if (codigo == UDPOS::RetornoNaoEfetuada) {
        throw Exception(QStringLiteral("Transação não efetuada."));
    }
}

int TDPOS::BandeiraNFCe(int codigoBiblioteca)
{
    switch (codigoBiblioteca) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 5:
        return 7;
    case 6:
        return 5;
    case 9:
        return 8;
    case 12:
        return 4;
    case 15:
        return 9;
    case 23:
        return 6;
    default:
        return 99;
    }
}

QString TDPOS::ArquivoComprovante(const QString &numeroControle) const
{
    // The control number comes from the library and becomes part of a file name: only digits.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,6}$"));
    const QString numero = numeroControle.trimmed();
    if (!digitos.match(numero).hasMatch()) {
        RegistrarFalhaTEF(QStringLiteral("TDPOS: número de controle inválido (%1 caracteres); comprovante não lido.")
                              .arg(numero.size()));
        return QString();
    }
    const QString pasta = UDPOS::Tef().CaminhoCupom();
    if (pasta.trimmed().isEmpty() || !QDir::isAbsolutePath(pasta)) {
        RegistrarFalhaTEF(QStringLiteral("TDPOS: a pasta dos comprovantes do TEF não é um caminho absoluto."));
        return QString();
    }
    const QString nome =
        numero.rightJustified(6, QLatin1Char('0')) + QLatin1Char('.') + FormatarInteiro(UDPOS::Tef().PDV(), 3);
    return QDir::toNativeSeparators(QDir(pasta).filePath(nome));
}

QString TDPOS::ArquivoUltimo() const
{
    const QString pasta = UDPOS::Tef().CaminhoCupom();
    if (pasta.trimmed().isEmpty() || !QDir::isAbsolutePath(pasta)) {
        return QString();
    }
    return QDir::toNativeSeparators(QDir(pasta).filePath(QStringLiteral("ULTIMO.PRN")));
}

void TDPOS::LerComprovante(QString &Texto)
{
    Texto.clear();
    try {
        Texto = UDPOS::LerLinhas(ArquivoComprovante(FNumeroControle)).join(QLatin1Char('\n'));
    } catch (...) {
        Texto.clear();
    }
}

bool TDPOS::InicializaDia()
{
    return ComBiblioteca("InicializaDia", [this] {
        if (m_fn->InicializaDPOS) {
            nRetorno = m_fn->InicializaDPOS();
        }
        return true;
    });
}

bool TDPOS::FinalizaDia()
{
    return ComBiblioteca("FinalizaDia", [this] {
        if (m_fn->FinalizaDPOS) {
            nRetorno = m_fn->FinalizaDPOS();
        }
        return true;
    });
}

bool TDPOS::FinalizaTransacao()
{
    return ComBiblioteca("FinalizaTransacao", [this] {
        nRetorno = m_fn->FinalizaTransacao ? m_fn->FinalizaTransacao() : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        return nRetorno == 0;
    });
}

bool TDPOS::Confirmacao(TTipoTransacao Tipo, const QString &NumeroControle)
{
    return ComBiblioteca("Confirmacao", [&] {
        QByteArray controle = UDPOS::Campo(FormatarTexto(NumeroControle, 6), 6);
        UDPOS::Fn1 confirma = nullptr;
        switch (Tipo) {
        case ttCredito:
            confirma = m_fn->ConfirmaCartaoCredito;
            break;
        case ttDebito:
            confirma = m_fn->ConfirmaCartaoDebito;
            break;
        case ttVoucher:
            confirma = m_fn->ConfirmaCartaoVoucher;
            break;
        case ttPrivateLabel:
            // Nothing to confirm: the last code stands.
            VerificaRetorno(nRetorno);
            return nRetorno == 0;
        }
        nRetorno = confirma ? confirma(controle.data()) : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        return nRetorno == 0;
    });
}

bool TDPOS::CancelamentoPagamento(const QString &NumeroControle)
{
    return ComBiblioteca("CancelamentoPagamento", [&] {
        QByteArray buffer = UDPOS::Campo(FormatarTexto(NumeroControle, 6), 100);
        nRetorno = m_fn->TransacaoCancelamentoPagamento ? m_fn->TransacaoCancelamentoPagamento(buffer.data())
                                                        : UDPOS::RetornoNaoEfetuada;
        if (nRetorno == 0) {
            nRetorno = m_fn->ConfirmaCartao ? m_fn->ConfirmaCartao(buffer.data()) : UDPOS::RetornoNaoEfetuada;
            FNumeroControle = UDPOS::Texto(buffer).trimmed();
        }
        VerificaRetorno(nRetorno);
        const bool ok = nRetorno == 0;
        if (ok) {
            TipoImpressao = tiCancelamento;
        }
        return ok;
    });
}

bool TDPOS::ConsultaParcelas(const QString &NumeroControle)
{
    return ComBiblioteca("ConsultaParcelas", [&] {
        QByteArray controle = UDPOS::Campo(FormatarTexto(NumeroControle, 6), 6);
        nRetorno = m_fn->TransacaoConsultaParcelas ? m_fn->TransacaoConsultaParcelas(controle.data())
                                                   : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        return true;
    });
}

bool TDPOS::TransacaoResumoVendas(const QString &NumeroControle)
{
    return ComBiblioteca("TransacaoResumoVendas", [&] {
        QByteArray controle = UDPOS::Campo(FormatarTexto(NumeroControle, 6), 6);
        nRetorno =
            m_fn->TransacaoResumoVendas ? m_fn->TransacaoResumoVendas(controle.data()) : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        return true;
    });
}

bool TDPOS::ReimpressaoCupom()
{
    return ComBiblioteca("ReimpressaoCupom", [this] {
        // The old copy goes first, so that a failed reprint never shows a stale receipt.
        const QString ultimo = ArquivoUltimo();
        if (!ultimo.isEmpty()) {
            QFile::remove(ultimo);
        }
        nRetorno = m_fn->TransacaoReimpressaoCupom ? m_fn->TransacaoReimpressaoCupom() : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        TipoImpressao = tiReimpressao;
        return true;
    });
}

bool TDPOS::IdentificacaoAutomacaoComercial(const QString &NomeAutomacao, const QString &VersaoAutomacao)
{
    return ComBiblioteca("IdentificacaoAutomacaoComercial", [&] {
        QByteArray nome = UDPOS::Campo(FormatarTexto(NomeAutomacao, 20), 20);
        QByteArray versao = UDPOS::Campo(FormatarTexto(VersaoAutomacao, 20), 20);
        QByteArray um = UDPOS::Campo(QStringLiteral("1"), 1);
        nRetorno = m_fn->IdentificacaoAutomacaoComercial
                       ? m_fn->IdentificacaoAutomacaoComercial(nome.data(), versao.data(), um.data())
                       : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        return nRetorno == 0;
    });
}

bool TDPOS::TransacaoResgatePremio(int COO, const QString &NumeroControle)
{
    return ComBiblioteca("TransacaoResgatePremio", [&] {
        QByteArray coo = UDPOS::Campo(FormatarInteiro(COO, 6), 6);
        QByteArray controle = UDPOS::Campo(FormatarTexto(NumeroControle, 6), 6);
        nRetorno = m_fn->TransacaoResgatePremio ? m_fn->TransacaoResgatePremio(coo.data(), controle.data())
                                                : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        return nRetorno == 0;
    });
}

bool TDPOS::AguardandoPinpad()
{
    return false;
}

bool TDPOS::CancelarOperacao()
{
    // The library holds the thread until it returns: there is nothing to stop from here.
    return false;
}

Currency TDPOS::GetDesconto()
{
    return vDesconto;
}

void TDPOS::GetDadosTransacao()
{
    if (!m_fn->ObtemLogUltimaTransacao) {
        return;
    }
    QByteArray registro = UDPOS::Campo(QString(), 267);
    m_fn->ObtemLogUltimaTransacao(registro.data());
    QString log = UDPOS::Texto(registro);
    sUltimosQuatroDigitos = UDPOS::Trecho(log, 74, 4).trimmed();
    sDataExpiracao = UDPOS::Trecho(log, 99, 4).trimmed();
    sNumeroAutorizacao = UDPOS::Trecho(log, 167, 6).trimmed();
    const QString rede = UDPOS::Trecho(log, 252, 4).trimmed().rightJustified(4, QLatin1Char('0'));
    sInstituicaoFinanceira.clear();
    for (const QString &item : std::as_const(TabelaRedesAut)) {
        if (item.section(QLatin1Char('='), 0, 0) == rede) {
            sInstituicaoFinanceira = item.section(QLatin1Char('='), 1);
            break;
        }
    }

    registro = UDPOS::Campo(QStringLiteral("LOGESTENDIDO"), 267);
    m_fn->ObtemLogUltimaTransacao(registro.data());
    log = UDPOS::Texto(registro);
    bool ok = false;
    const qint64 centavos = UDPOS::Trecho(log, 51, 12).trimmed().toLongLong(&ok);
    vDesconto = ok ? Currency::fromRaw(centavos * (Currency::Scale / 100)) : Currency();
    const int bandeira = UDPOS::Trecho(log, 75, 4).trimmed().toInt(&ok);
    nBandeira = ok ? bandeira : 0;
    sCnpj = UDPOS::Trecho(log, 120, 14).trimmed();
    sDonoCartao = UDPOS::Trecho(log, 170, 32).trimmed();
    sBinCartao.clear();
}

TDadosNFCe TDPOS::GetDadosNFCe()
{
    TDadosNFCe d;
    d.CNPJ = sCnpj;
    d.Bandeira = BandeiraNFCe(nBandeira);
    d.NumeroAutorizacao = sNumeroAutorizacao;
    d.BinCartao = sBinCartao;
    d.InstituicaoFinanceira = sInstituicaoFinanceira;
    d.DonoCartao = sDonoCartao;
    d.DataExpiracao = sDataExpiracao;
    d.UltimosQuatroDigitos = sUltimosQuatroDigitos;
    CompletarDadosNFCe(d);
    return d;
}

QStringList TDPOS::GetImpressao(const QString &NumeroControle)
{
    switch (TipoImpressao) {
    case tiVenda:
        return UDPOS::LerLinhas(ArquivoComprovante(NumeroControle.trimmed().rightJustified(6, QLatin1Char('0'))));
    case tiReimpressao:
        return UDPOS::LerLinhas(ArquivoUltimo());
    case tiCancelamento:
        return UDPOS::LerLinhas(ArquivoComprovante(FNumeroControle));
    }
    return {};
}

bool TDPOS::EfetuaTransacao(TTransacao &Transacao)
{
    // The driver's operation table has no code of its own for a debit in instalments; "PC" is
    // the instalment code of a credit, under which the library would charge another product.
    if (Transacao.Tipo == ttDebito && Transacao.TipoOperacao == UTEF::toPA) {
        throw Exception(QStringLiteral("O DPOS não aceita débito parcelado: escolha débito à vista ou pré-datado."));
    }
    if (!CarregaDLLDPOS()) {
        LiberaDLLDPOS();
        return false;
    }
    // Unloaded on every way out; errors reach the caller as they are.
    struct TLiberar
    {
        TDPOS &tef;
        ~TLiberar() { tef.LiberaDLLDPOS(); }
    } liberar{*this};

    FNumeroControle.clear();
    const QByteArray zeros = QByteArrayLiteral("000000000000");
    QByteArray valor = UDPOS::Campo(FormatarValor(Transacao.Valor, 12, 2), 12);
    QByteArray cupom = UDPOS::Campo(FormatarInteiro(Transacao.COO, 6), 6);
    QByteArray controle = UDPOS::Campo(FormatarTexto(QString(), 6), 6);
    QByteArray modo = UDPOS::Campo(CodigoOperacaoDPOS(Transacao.TipoOperacao), 2);
    QByteArray parcelas = UDPOS::Campo(FormatarInteiro(Transacao.NumeroParcelas, 2), 2);
    QByteArray taxa = UDPOS::Campo(FormatarValor(Transacao.ValorTaxaServicos, 12, 2), 12);
    QByteArray zero12 = UDPOS::Campo(QString::fromLatin1(zeros), 12);
    QByteArray n = UDPOS::Campo(QStringLiteral("N"), 1);

    switch (Transacao.Tipo) {
    case ttCredito: {
        QByteArray vazio = UDPOS::Campo(QString(), 160);
        nRetorno = m_fn->TransacaoCartaoCreditoCompleta
                       ? m_fn->TransacaoCartaoCreditoCompleta(valor.data(), cupom.data(), controle.data(), modo.data(),
                                                              parcelas.data(), zero12.data(), taxa.data(), n.data(),
                                                              vazio.data())
                       : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        break;
    }
    case ttVoucher: {
        QByteArray vazio = UDPOS::Campo(QString(), 160);
        nRetorno = m_fn->TransacaoCartaoVoucherCompleta
                       ? m_fn->TransacaoCartaoVoucherCompleta(valor.data(), cupom.data(), controle.data(), vazio.data())
                       : UDPOS::RetornoNaoEfetuada;
        VerificaRetorno(nRetorno);
        break;
    }
    case ttDebito: {
        const int total = qMax(1, Transacao.NumeroParcelas);
        for (int i = 1; i <= total; ++i) {
            QString data;
            switch (Transacao.TipoOperacao) {
            case UTEF::toAV:
                data = QStringLiteral("00000000");
                break;
            case UTEF::toPD:
                data = Transacao.Data.date().toString(QStringLiteral("ddMMyyyy"));
                break;
            default:
                break;
            }
            QByteArray indice = UDPOS::Campo(FormatarInteiro(i, 2), 2);
            QByteArray campoData = UDPOS::Campo(data, 8);
            QByteArray vazio = UDPOS::Campo(QString(), 148);
            nRetorno = m_fn->TransacaoCartaoDebitoCompleta
                           ? m_fn->TransacaoCartaoDebitoCompleta(
                                 valor.data(), cupom.data(), controle.data(), modo.data(), parcelas.data(),
                                 indice.data(), campoData.data(), zero12.data(), taxa.data(), n.data(), vazio.data())
                           : UDPOS::RetornoNaoEfetuada;
            // An instalment the library refused leaves the debit unpaid: the rest are not asked for.
            if (nRetorno != 0) {
                break;
            }
        }
        VerificaRetorno(nRetorno);
        break;
    }
    case ttPrivateLabel:
        return false;
    }
    FNumeroControle = UDPOS::Texto(controle).trimmed();
    // Only code 0 is an approval; any other code is a refusal the caller must hear of.
    if (nRetorno != 0) {
        throw Exception(QStringLiteral("Transação não aprovada pelo TEF (código %1).").arg(nRetorno));
    }
    // An approval without its control number can never be confirmed, reprinted or cancelled,
    // and the network undoes it unconfirmed: it is no payment, and nothing is listed. The
    // library's undo takes every unconfirmed approval: alone, it is undone now, while the
    // library is loaded; after cards of this sale already listed, by the undo that ends the
    // sale once those are confirmed (or by the one that abandons it).
    if (FNumeroControle.isEmpty()) {
        if (!fTransacoesEfetuadas.IsEmpty()) {
            RegistrarFalhaTEF(QStringLiteral("TDPOS.EfetuaTransacao: aprovação sem número de controle; desfeita ao "
                                             "fim da venda."));
            throw Exception(QStringLiteral("O TEF aprovou a transação sem número de controle: ela não vale como "
                                           "pagamento e será desfeita ao fim da venda. Passe o cartão novamente."));
        }
        const int desfeita = m_fn->FinalizaTransacao ? m_fn->FinalizaTransacao() : UDPOS::RetornoNaoEfetuada;
        RegistrarFalhaTEF(QStringLiteral("TDPOS.EfetuaTransacao: aprovação sem número de controle; desfeita "
                                         "(código %1).")
                              .arg(desfeita));
        throw Exception(desfeita == 0 ? QStringLiteral("O TEF aprovou a transação sem número de controle: ela foi "
                                                       "desfeita e o cartão não foi cobrado. Passe o cartão novamente.")
                                      : QStringLiteral("O TEF aprovou a transação sem número de controle e não a "
                                                       "desfez (código %1): ela não vale como pagamento e será "
                                                       "desfeita quando o sistema for aberto novamente.")
                                            .arg(desfeita));
    }

    GetDadosTransacao();
    QString comprovante;
    LerComprovante(comprovante);
    RegistrarTransacaoEfetuada(Transacao, comprovante.isEmpty() ? QStringList() : comprovante.split(QLatin1Char('\n')),
                               QStringList(), vDesconto);
    return true;
}
