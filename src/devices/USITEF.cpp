#include "devices/USITEF.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "devices/UDialogosTEF.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QTime>

#include <set>
#include <tuple>
#include <vector>

namespace USITEF {

// The client's function codes of the card transactions and of the administrative operations.
constexpr int OperacaoCredito = 3;
constexpr int OperacaoDebito = 2;
constexpr int OperacaoVoucher = 627;
constexpr int OperacaoCancelamento = 200;
constexpr int OperacaoReimpressao = 112;
constexpr int OperacaoResgatePremio = 110;

// Fields the system answers itself: the date of a dated or post-dated payment, the service
// fee, the number of instalments.
constexpr int CampoDataParcela = 140;
constexpr int CampoDataPreDatado = 506;
constexpr int CampoTaxaServico = 504;
constexpr int CampoParcelas = 505;
constexpr int CampoParcelasCDC = 511;
constexpr int CampoSemTipo = -1;

QString TituloPrograma()
{
    return QCoreApplication::applicationName();
}

// Runs one operation of the client; an error comes back as "TSITEF.<operation>\r" + its text.
template <class F> auto Protegido(const char *operacao, F &&trabalho)
{
    try {
        return trabalho();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TSITEF.") + QLatin1String(operacao), e.message());
    }
}

} // namespace USITEF

TSITEF::TSITEF(TConexao &conexao)
    : m_conexao(conexao), fCliSiTef(std::make_unique<TCliSiTef>(static_cast<ICliSiTefEventos &>(*this)))
{
    TTEF *tef = TConfigIni::GetInstance()->TEF();
    TCliSiTef &c = *fCliSiTef;
    c.CodigoLoja = CfgText(m_conexao, Cfg::TEF_CodigoLoja);
    c.EnderecoIP = tef->EnderecoIP();
    c.NumeroTerminal = tef->NumeroTerminal();
    c.PortaPinPad = tef->PortaPinPad();
    c.CaminhoBiblioteca = tef->BibliotecaSiTef();
    c.Agora = [this] { return QDateTime(Hoje(), QTime::currentTime()); };
    TabelaRedesAut = {
        "00000=Outra, nao definida",
        "00001=Tecban",
        "00002=ITAU",
        "00003=BRADESCO",
        "00004=Visanet Especificacao 200001",
        "00005=Redecard",
        "00006=Amex",
        "00007=SOLLO",
        "00008=E CAPTURE",
        "00009=Serasa",
        "00010=SPC Brasil",
        "00011=SERASA DETALHADO",
        "00012=TELEDATA",
        "00013=ACSP",
        "00014=ACSP DETALHADO",
        "00015=TECBIZ",
        "00016=CDL DF",
        "00017=Repom",
        "00018=STANDBY",
        "00019=EDMCARD",
        "00020=CREDICESTA",
        "00021=Banrisul",
        "00022=ACC CARD",
        "00023=Clubcard",
        "00024=ACPR",
        "00025=Vidalink",
        "00026=CCC_WEB",
        "00027=Ediguay",
        "00028=Carrefour",
        "00029=Softway",
        "00030=Multicheque",
        "00031=Ticket combustivel",
        "00032=YAMADA",
        "00033=Citibank",
        "00034=Infocard",
        "00035=BESC",
        "00036=EMS",
        "00037=CHEQUE CASH",
        "00038=Central Card",
        "00039=Drogaraia",
        "00040=OUTRO SERVIÇO",
        "00041=Edenred",
        "00042=EPAY GIFT",
        "00043=Parati",
        "00044=TOKORO",
        "00045=Coopercred",
        "00046=SERVCEL",
        "00047=Sorocred",
        "00048=Vital",
        "00049=SAX FINANCEIRA",
        "00050=Formosa",
        "00051=Hipercard",
        "00052=Tricard",
        "00053=CHECK OK",
        "00054=Policard",
        "00055=Cetelem Carrefour",
        "00056=LEADER",
        "00057=Consorcio Credicard Venezuela",
        "00058=GAZINCRED",
        "00059=Telenet",
        "00060=Cheque Pre",
        "00061=Brasil Card",
        "00062=Epharma",
        "00063=Total",
        "00064=Consorcio Amex Venezuela",
        "00065=GAX",
        "00066=Peralta",
        "00067=SERVIDOR PAGAMENTO",
        "00068=BANESE",
        "00069=RESOMAQ",
        "00070=Sysdata",
        "00071=CDL POA",
        "00072=BIGCARD",
        "00073=DTRANSFER",
        "00074=VIAVAREJO",
        "00075=CHECK EXPRESS",
        "00076=Givex",
        "00077=Valecard",
        "00078=Portal Card",
        "00079=Banpara",
        "00080=SOFTNEX",
        "00081=SUPERCARD",
        "00082=GetNet",
        "00083=Prevsaude",
        "00084=BANCO POTTENCIAL",
        "00085=SOPHUS",
        "00086=MARISA 2",
        "00087=MAXICRED",
        "00088=BLACKHAWK",
        "00089=EXPANSIVA",
        "00090=SAS NT",
        "00091=LEADER 2",
        "00092=SOMAR",
        "00093=CETELEM AURA",
        "00094=CABAL",
        "00095=CREDSYSTEM",
        "00096=Banco Provincial",
        "00097=CARTESYS",
        "00098=CISA",
        "00099=TRNCENTRE",
        "00100=ACPR D",
        "00101=CARDCO",
        "00102=CHECK CHECK",
        "00103=CADASA",
        "00104=PRIVATE BRADESCO",
        "00105=CREDMAIS",
        "00106=GWCEL",
        "00107=CHECK EXPRESS 2",
        "00108=GETNET PBM",
        "00109=USECRED",
        "00110=SERV VOUCHER",
        "00111=TREDENEXX",
        "00112=Bonus Presente Carrefour",
        "00113=CREDISHOP",
        "00114=ESTAPAR",
        "00115=Banco Ibi",
        "00116=WORKERCARD",
        "00117=Telecheque",
        "00118=OBOE",
        "00119=PROTEGE",
        "00120=SERASA CARDS",
        "00121=Hotcard",
        "00122=Banco Panamericano",
        "00123=Banco Mercantil",
        "00124=Sigacred",
        "00125=Visanet Especificacao 4.1",
        "00126=SPTRANS",
        "00127=PRESENTE MARISA",
        "00128=COOPLIFE",
        "00129=BOD",
        "00130=G CARD",
        "00131=TCREDIT",
        "00132=SISCRED",
        "00133=FOXWINCARDS",
        "00134=CONVCARD",
        "00135=Voucher",
        "00136=EXPAND CARDS",
        "00137=Ultragaz",
        "00138=Qualicard",
        "00139=HSBC UK",
        "00140=Wappa",
        "00141=SQCF",
        "00142=INTELLISYS",
        "00143=BOD DEBITO",
        "00144=ACCREDITO",
        "00145=COMPROCARD",
        "00146=ORGCARD",
        "00147=MINASCRED",
        "00148=Farmacia Popular",
        "00149=Fidelidade Mais",
        "00150=ITAU SHOPLINE",
        "00151=CDL RIO",
        "00152=FORTCARD",
        "00153=PAGGO",
        "00154=SMARTNET",
        "00155=INTERFARMACIA",
        "00156=VALECON",
        "00157=CARTAO EVANGELICO",
        "00158=VEGASCARD",
        "00159=SCCARD",
        "00160=ORBITALL",
        "00161=ICARDS",
        "00162=FACILCARD",
        "00163=FIDELIZE",
        "00164=FINAMAX",
        "00165=BANCO GE",
        "00166=UNIK",
        "00167=TIVIT",
        "00168=VALIDATA",
        "00169=BANESCARD",
        "00170=CSU CARREFOUR",
        "00171=VALESHOP",
        "00172=SOMAR CARD",
        "00173=OMNION",
        "00174=CONDOR",
        "00175=STANDBYDUP",
        "00176=BPAG BOLDCRON",
        "00177=MARISA SAX SYSIN",
        "00178=STARFICHE",
        "00179=ACE SEGUROS",
        "00180=TOP CARD",
        "00181=GETNET LAC",
        "00182=UP SIGHT",
        "00183=MAR",
        "00184=FUNCIONAL CARD",
        "00185=PHARMA SYSTEM",
        "00186=NEUS",
        "00187=SICREDI",
        "00188=ESCALENA",
        "00189=N SERVICOS",
        "00190=CSF CARREFOUR",
        "00191=ATP",
        "00192=AVST",
        "00193=ALGORIX",
        "00194=AMEX EMV",
        "00195=COMPREMAX",
        "00196=LIBERCARD",
        "00197=SEICON",
        "00198=SERASA AUTORIZ CREDITO",
        "00199=SMARTN",
        "00200=PLATCO",
        "00201=SMARTNET EMV",
        "00202=PROSA MEXICO",
        "00203=PEELA",
        "00204=NUTRIK",
        "00205=GOLDENFARMA PBM",
        "00206=GLOBAL PAYMENTS",
        "00207=ELAVON",
        "00208=CTF",
        "00209=BANESTIK",
        "00210=VISA ARG",
        "00211=AMEX ARG",
        "00212=POSNET ARG",
        "00213=AMEX MEXICO",
        "00214=ELETROZEMA",
        "00215=BARIGUI",
        "00216=SIMEC",
        "00217=SGF",
        "00218=HUG",
        "00219=CARTAO CONSIGNUM CARTAO METTACARD",
        "00220=DDTOTAL",
        "00221=CARTAO QUALIDADE",
        "00222=REDECONV",
        "00223=NUTRICARD",
        "00224=DOTZ",
        "00225=PREMIACOES RAIZEN",
        "00226=TROCO SOLIDARIO",
        "00227=AMBEV SOCIO TORCEDOR",
        "00228=SEMPRE",
        "00229=FIRST DATA",
        "00230=COCIPA",
        "00231=IBI MEXICO",
        "00232=SIANET",
        "00233=SGCARDS",
        "00234=CIAGROUP",
        "00235=FILLIP",
        "00236=CONDUCTOR",
        "00237=LTM RAIZEN",
        "00238=INCOMM",
        "00239=VISA PASS FIRST",
        "00240=CENCOSUD",
        "00241=HIPERLIFE",
        "00242=SITPOS",
        "00243=AGT",
        "00244=MIRA",
        "00245=AMBEV 2 SOCIO TORCEDOR",
        "00246=JGV",
        "00247=CREDSAT",
        "00248=BRAZILIAN CARD",
        "00249=RIACHUELO",
        "00250=ITS RAIZEN",
        "00251=SIMCRED",
        "00252=BANCRED CARD",
        "00253=CONEKTA",
        "00254=SOFTCARD",
        "00255=ECOPAG",
        "00256=C&A AUTOMACAO IBI",
        "00257=C&A PARCERIAS BRADESCARD",
        "00258=OGLOBA",
        "00259=BANESE VOUCHER",
        "00260=RAPP",
        "00261=Monitora POS",
        "00262=SOLLUS",
        "00263=FITCARD",
        "00264=ADIANTI",
        "00265=STONE",
        "00266=DMCARD",
        "00267=ICATU 2",
        "00268=FARMASEG",
        "00269=BIZ",
        "00270=SEMPARAR RAIZEN",
        "00272=PBM GLOBAL",
        "00273=PAYSMART",
        "00275=ONEBOX",
        "00276=CARTO",
        "00277=WAYUP",
        "00301=CTF Frota",
    };
}

TSITEF::~TSITEF() = default;

QString TSITEF::NomeRede(const QString &codigo) const
{
    const QString chave = codigo.trimmed().rightJustified(5, QLatin1Char('0'));
    for (const QString &item : TabelaRedesAut) {
        if (item.section(QLatin1Char('='), 0, 0) == chave) {
            return item.section(QLatin1Char('='), 1);
        }
    }
    return QString();
}

bool TSITEF::IdentificacaoAutomacaoComercial(const QString &NomeAutomacao, const QString &VersaoAutomacao)
{
    return USITEF::Protegido("IdentificacaoAutomacaoComercial", [&] {
        TCliSiTef &c = *fCliSiTef;
        c.NomeAplicacao = USITEF::TituloPrograma();
        c.VersaoAplicacao = VersaoAutomacao;
        c.SoftwareHouse = NomeAutomacao;
        c.RazaoSocial = NomeAutomacao;
        // The company's CNPJ and the software house's, once, whatever was there before.
        QStringList parametros;
        for (const QString &p : std::as_const(c.ParametrosAdicionais)) {
            if (!p.startsWith(QLatin1String("ParmsClient=")) && !p.startsWith(QLatin1String("2="))) {
                parametros << p;
            }
        }
        parametros << QStringLiteral("ParmsClient=1=") + OnlyDigits(Empresa.CNPJ)
                   << QStringLiteral("2=") + OnlyDigits(CfgText(m_conexao, Cfg::TEF_CNPJSoftwareHouse));
        c.ParametrosAdicionais = parametros;
        return true;
    });
}

bool TSITEF::InicializaDia()
{
    return USITEF::Protegido("InicializaDia", [this] {
        fCliSiTef->Inicializar();
        if (fCliSiTef->Inicializado() && fCliSiTef->PinPadPresente()) {
            fCliSiTef->MensagemPermanentePinPad(USITEF::TituloPrograma());
        }
        return fCliSiTef->Inicializado();
    });
}

bool TSITEF::FinalizaDia()
{
    return USITEF::Protegido("FinalizaDia", [this] {
        fCliSiTef->DesInicializar();
        return true;
    });
}

bool TSITEF::Confirmacao(TTipoTransacao, const QString &)
{
    return USITEF::Protegido("Confirmacao", [this] {
        fCliSiTef->ConfirmarTransacoesPendentes();
        return true;
    });
}

bool TSITEF::FinalizaTransacao()
{
    return USITEF::Protegido("FinalizaTransacao", [this] {
        fCliSiTef->CancelarTransacoesPendentes();
        return true;
    });
}

void TSITEF::RetomarPendentes(const std::function<bool(const TTransacaoEfetuada &)> &vendaGravada,
                              const std::function<bool(const TTransacaoEfetuada &)> &indecisa)
{
    USITEF::Protegido("RetomarPendentes", [&] {
        TListaTransacoesEfetuadas &lista = fTransacoesEfetuadas;
        const auto documento = [](const TTransacaoEfetuada &t) {
            return std::make_tuple(t.CupomFiscal(), t.DataFiscal(), t.HoraFiscal());
        };
        std::set<std::tuple<QString, QString, QString>> feitos;
        for (int i = 0; i < lista.Count(); ++i) {
            const TTransacaoEfetuada &t = lista.Items(i);
            if (t.ImpressoCCD() || t.CupomFiscal().isEmpty() || !feitos.insert(documento(t)).second) {
                continue;
            }
            // The cards of one document paid one sale: they are ended together.
            std::vector<int> doDocumento;
            bool confirmar = false;
            bool manter = false;
            for (int j = i; j < lista.Count(); ++j) {
                const TTransacaoEfetuada &outra = lista.Items(j);
                if (!outra.ImpressoCCD() && documento(outra) == documento(t)) {
                    doDocumento.push_back(j);
                    confirmar = confirmar || (vendaGravada && vendaGravada(outra));
                    manter = manter || (indecisa && indecisa(outra));
                }
            }
            // A sale that may still be finished with its coupon: its document stays pending.
            if (!confirmar && manter) {
                continue;
            }
            fCliSiTef->FinalizarDocumento(confirmar, t.CupomFiscal(), t.DataFiscal(), t.HoraFiscal());
            if (confirmar) {
                for (const int j : doDocumento) {
                    lista.Items(j).SetImpressoCCD(true);
                }
                lista.GravarArquivo();
            }
        }
        return true;
    });
}

bool TSITEF::CancelarOperacao()
{
    bCancelado = true;
    return true;
}

bool TSITEF::AguardandoPinpad()
{
    return bPinPad;
}

Currency TSITEF::GetDesconto()
{
    return RespostaTEF ? RespostaTEF->Desconto : Currency();
}

TDadosNFCe TSITEF::GetDadosNFCe()
{
    return USITEF::Protegido("GetDadosNFCe", [this] {
        TDadosNFCe d;
        if (RespostaTEF) {
            const TRespostaCliSiTef &r = *RespostaTEF;
            d.CNPJ = r.NFCeCNPJCredenciadora;
            bool ok = false;
            const int bandeira = r.NFCeBandeira.toInt(&ok);
            d.Bandeira = ok ? bandeira : 0;
            d.NumeroAutorizacao = r.NFCeAutorizacao.isEmpty() ? r.CodigoAutorizacao : r.NFCeAutorizacao;
            d.DonoCartao = r.DonoCartao;
            d.DataExpiracao = r.DataExpiracao;
            d.UltimosQuatroDigitos = r.UltimosQuatroDigitos;
            d.BinCartao = r.BIN;
            d.InstituicaoFinanceira = NomeRede(r.Rede);
        } else {
            d.Bandeira = 0;
        }
        CompletarDadosNFCe(d);
        if (d.Bandeira < 1 || d.Bandeira > 9) {
            d.Bandeira = 99;
        }
        return d;
    });
}

QStringList TSITEF::GetImpressao(const QString &NumeroControle)
{
    return USITEF::Protegido("GetImpressao", [&] {
        if (TipoImpressao != tiVenda) {
            return RelatorioTEF;
        }
        for (int i = 0; i < fTransacoesEfetuadas.Count(); ++i) {
            const TTransacaoEfetuada &t = fTransacoesEfetuadas.Items(i);
            if (t.NumeroControle() == NumeroControle) {
                return t.Comprovante1Via() + t.Comprovante2Via();
            }
        }
        return QStringList();
    });
}

bool TSITEF::ConsultaParcelas(const QString &)
{
    return true;
}

bool TSITEF::TransacaoResumoVendas(const QString &)
{
    return true;
}

void TSITEF::LerComprovante(QString &) {}

bool TSITEF::EfetuaTransacao(TTransacao &Transacao)
{
    return USITEF::Protegido("EfetuaTransacao", [&] {
        TCliSiTef &c = *fCliSiTef;
        if (!c.Inicializado()) {
            return false;
        }
        bCancelado = false;
        bPinPad = false;
        FNumeroControle.clear();
        nQtdeParcela = 0;
        sData.clear();
        QString indice;
        switch (Transacao.Tipo) {
        case ttCredito:
            nQtdeParcela = Transacao.NumeroParcelas;
            c.OperacaoCRT = USITEF::OperacaoCredito;
            indice = QStringLiteral("02");
            if (Transacao.TipoOperacao == UTEF::toAV) {
                c.Restricoes = QStringLiteral("[27;28;34;35;36;41;];");
            } else if (Transacao.TipoOperacao == UTEF::toFA) {
                c.Restricoes = QStringLiteral("[26;27;34;35;36;41;];");
            } else if (Transacao.TipoOperacao == UTEF::toFL) {
                c.Restricoes = QStringLiteral("[26;28;34;35;36;41;];");
            }
            break;
        case ttDebito:
            nQtdeParcela = Transacao.NumeroParcelas;
            c.OperacaoCRT = USITEF::OperacaoDebito;
            indice = QStringLiteral("01");
            if (Transacao.TipoOperacao == UTEF::toAV) {
                c.Restricoes = QStringLiteral("[17;19;3031;];");
            } else if (Transacao.TipoOperacao == UTEF::toPA) {
                c.Restricoes = QStringLiteral("[16;17;3031;];");
                // The first of next month, January of the next year after December.
                const QDate hoje = Hoje();
                sData = QDate(hoje.year(), hoje.month(), 1).addMonths(1).toString(QStringLiteral("ddMMyyyy"));
            } else if (Transacao.TipoOperacao == UTEF::toPD) {
                c.Restricoes = QStringLiteral("[16;19;3031;];");
                sData = Transacao.Data.date().toString(QStringLiteral("ddMMyyyy"));
            }
            break;
        case ttVoucher:
            nQtdeParcela = Transacao.NumeroParcelas;
            c.OperacaoCRT = USITEF::OperacaoVoucher;
            indice = QStringLiteral("03");
            c.Restricoes = QStringLiteral("[26;27;28;34;35;36;41;];");
            break;
        case ttPrivateLabel:
            return false;
        }
        if (!c.CRT(Transacao.Valor, indice, QString(), 0)) {
            return false;
        }
        // This card's response: the pending one after those of the cards already listed (the
        // last one when the list holds transactions the client no longer has).
        const std::vector<TRespostaCliSiTef> &pendentes = c.RespostasPendentes();
        const size_t posicao = qMin(size_t(fTransacoesEfetuadas.Count()), pendentes.size() - 1);
        RespostaTEF = pendentes[posicao];
        FNumeroControle = RightText(RespostaTEF->NSU.trimmed(), 6);
        // Without an NSU nothing can confirm, reprint or cancel this charge: it is no payment.
        // The client undoes its document now, and nothing is listed. A document is confirmed or
        // undone whole: the cards of this sale already listed go with it, out of the list too.
        if (FNumeroControle.isEmpty()) {
            const TRespostaCliSiTef perdida = *RespostaTEF;
            RespostaTEF.reset();
            RegistrarFalhaTEF(QStringLiteral("TSITEF.EfetuaTransacao: aprovação sem NSU; desfeita."));
            c.CancelarTransacoesPendentes();
            const int outros =
                fTransacoesEfetuadas.RemoverDocumento(perdida.CupomFiscal, perdida.DataFiscal, perdida.HoraFiscal);
            if (outros > 0) {
                fTransacoesEfetuadas.GravarArquivo();
                throw Exception(QStringLiteral("O TEF aprovou a transação sem número de controle: ela e os cartões "
                                               "já aprovados nesta venda foram desfeitos e nada foi cobrado. Passe "
                                               "os cartões novamente."));
            }
            throw Exception(QStringLiteral("O TEF aprovou a transação sem número de controle: ela foi desfeita e o "
                                           "cartão não foi cobrado. Passe o cartão novamente."));
        }
        RegistrarTransacaoEfetuada(Transacao, RespostaTEF->Comprovante1Via, RespostaTEF->Comprovante2Via,
                                   RespostaTEF->Desconto, RespostaTEF->CupomFiscal, RespostaTEF->DataFiscal,
                                   RespostaTEF->HoraFiscal);
        return true;
    });
}

bool TSITEF::Administrativa(int operacao, bool reimpressaoOuCancelamento)
{
    bCancelado = false;
    bPinPad = false;
    if (reimpressaoOuCancelamento) {
        RelatorioTEF.clear();
        bReimpCancel = true;
    }
    // The card dialog's display is not this operation's: its own window shows the messages.
    SetVisor(nullptr);
    fCliSiTef->OperacaoADM = operacao;
    fCliSiTef->Restricoes.clear();
    const auto operacaoADM = [this] { return fCliSiTef->ADM(); };
    bool ok = false;
    if (IDialogosSiTef *dialogos = DialogosSiTef()) {
        ok = dialogos->SITEFMsg(*this, operacaoADM);
    } else {
        try {
            ok = operacaoADM();
        } catch (const Exception &) {
            ok = false;
        }
    }
    if (ok && operacao == USITEF::OperacaoCancelamento) {
        TipoImpressao = tiCancelamento;
    } else if (ok && operacao == USITEF::OperacaoReimpressao) {
        TipoImpressao = tiReimpressao;
    }
    if (reimpressaoOuCancelamento) {
        bReimpCancel = false;
    }
    return ok;
}

bool TSITEF::CancelamentoPagamento(const QString &)
{
    return USITEF::Protegido("CancelamentoPagamento",
                             [this] { return Administrativa(USITEF::OperacaoCancelamento, true); });
}

bool TSITEF::ReimpressaoCupom()
{
    return USITEF::Protegido("ReimpressaoCupom", [this] { return Administrativa(USITEF::OperacaoReimpressao, true); });
}

bool TSITEF::TransacaoResgatePremio(int, const QString &)
{
    return USITEF::Protegido("TransacaoResgatePremio",
                             [this] { return Administrativa(USITEF::OperacaoResgatePremio, false); });
}

void TSITEF::ExibeMenu(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado, bool &VoltarMenu)
{
    ItemSelecionado = -1;
    VoltarMenu = false;
    IDialogosSiTef *dialogos = DialogosSiTef();
    if (!dialogos) {
        return;
    }
    int item = -1;
    switch (dialogos->SelecaoTEF(Titulo, Opcoes, item)) {
    case IDialogosSiTef::drConfirmar:
        ItemSelecionado = item;
        break;
    case IDialogosSiTef::drVoltar:
        VoltarMenu = true;
        break;
    case IDialogosSiTef::drCancelar:
        break;
    }
}

void TSITEF::ObtemCampo(const QString &Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                        TOperacaoCampo Operacao, QString &Resposta, bool &Digitado, bool &VoltarMenu)
{
    Digitado = false;
    VoltarMenu = false;
    switch (TipoCampo) {
    case USITEF::CampoDataParcela:
    case USITEF::CampoDataPreDatado:
        Resposta = sData;
        Digitado = true;
        return;
    case USITEF::CampoTaxaServico:
    case USITEF::CampoSemTipo:
        Resposta = QStringLiteral("0,00");
        Digitado = true;
        return;
    case USITEF::CampoParcelas:
    case USITEF::CampoParcelasCDC:
        Resposta = QString::number(nQtdeParcela);
        Digitado = true;
        return;
    default:
        break;
    }
    IDialogosSiTef *dialogos = DialogosSiTef();
    if (!dialogos) {
        return;
    }
    TCampoTEF campo;
    campo.Titulo = Titulo;
    campo.TamanhoMinimo = TamanhoMinimo;
    campo.TamanhoMaximo = TamanhoMaximo;
    campo.Operacao = Operacao;
    campo.TipoCampo = TipoCampo;
    QString texto = Resposta;
    switch (dialogos->ObtemCampoTEF(campo, texto)) {
    case IDialogosSiTef::drConfirmar:
        Resposta = texto;
        Digitado = true;
        break;
    case IDialogosSiTef::drVoltar:
        VoltarMenu = true;
        break;
    case IDialogosSiTef::drCancelar:
        break;
    }
}

int TSITEF::ExibeMsg(TOperacaoMensagem Operacao, const QString &Mensagem)
{
    int resultado = MsgResult::Ok;
    switch (Operacao) {
    case opmOK:
        resultado = ShowMessageBox(Mensagem, QStringLiteral("TEF"), MsgFlags::Information);
        break;
    case opmYesNo:
        resultado = ShowMessageBox(Mensagem, QStringLiteral("TEF"), MsgFlags::Question);
        break;
    case opmExibirMsgOperador:
    case opmRemoverMsgOperador:
        if (fVisor) {
            fVisor->MensagemOperador(Mensagem);
        }
        break;
    case opmExibirMsgCliente:
    case opmRemoverMsgCliente:
        if (fVisor) {
            fVisor->MensagemCliente(Mensagem);
        }
        break;
    case opmDestaqueVia:
        break;
    }
    QCoreApplication::processEvents();
    return resultado;
}

void TSITEF::AguardaResp(const QString &Arquivo, int, bool &Interromper)
{
    if (Arquivo == QLatin1String("23") && fVisor && fVisor->TemBotaoCancelar() && !fVisor->BotaoCancelarHabilitado()) {
        bPinPad = true;
        fVisor->HabilitarBotaoCancelar(true);
        bCancelado = false;
    }
    // The cancel button and the message panels stay live while the client waits.
    QCoreApplication::processEvents();
    Interromper = bCancelado;
}

bool TSITEF::ImprimeVia(int, const QStringList &Linhas)
{
    RelatorioTEF += Linhas;
    return true;
}
