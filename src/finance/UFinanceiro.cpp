#include "finance/UFinanceiro.h"

#include "core/Blo.Diferenca.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/uCalculo.h"
#include "core/uCustomField.h"
#include "core/uDtoTipoPg.h"
#include "database/UDM1.h"

#include <QLocale>
#include <QVariant>
#include <exception>
#include <limits>
#include <utility>

namespace {

const QString &UFinanceiro_Prefixo()
{
    static const QString prefixo = QStringLiteral("TContas.Lancar");
    return prefixo;
}

// Texts are cut to their column, so that a long history or card text never fails the launch
// under the connection's strict sql_mode.
void UFinanceiro_Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    TField *f = ds.FieldByName(QLatin1String(campo));
    f->SetAsString(FieldValues::CutToSize(valor, f->Size));
}

void UFinanceiro_TextoSeInformado(TDataSet &ds, const char *campo, const QString &valor)
{
    if (!valor.isEmpty()) {
        UFinanceiro_Texto(ds, campo, valor);
    }
}

void UFinanceiro_Inteiro(TDataSet &ds, const char *campo, qint64 valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsInt64(valor);
}

void UFinanceiro_Valor(TDataSet &ds, const char *campo, Currency valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsCurrency(valor);
}

void UFinanceiro_Momento(TDataSet &ds, const char *campo, const QDateTime &valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsDateTime(valor);
}

void UFinanceiro_Data(TDataSet &ds, const char *campo, const QDate &valor)
{
    ds.FieldByName(QLatin1String(campo))->SetValue(valor);
}

// The current moment to the second, as a DATETIME column keeps it.
QDateTime UFinanceiro_Agora()
{
    QDateTime agora = QDateTime::currentDateTime();
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    return agora;
}

// One cash-book row: money in or out of a register, recorded now, that counts at `lancamento`.
struct UFinanceiro_LinhaCaixa
{
    QDateTime lancamento;
    QDateTime cadastro;
    QString tipo;
    Currency valor;
    QString codTipoPg;
    qint64 docGerador;
    QString historico;
    QString codContasCaixa; // none when empty
    qint32 operador;
    qint32 caixa;
};

void UFinanceiro_Caixa(TDataSet &livro, const UFinanceiro_LinhaCaixa &l)
{
    livro.Append();
    UFinanceiro_Momento(livro, "dtLancamento", l.lancamento);
    UFinanceiro_Momento(livro, "dtCadastro", l.cadastro);
    UFinanceiro_Texto(livro, "tipo", l.tipo);
    UFinanceiro_Valor(livro, "valor", l.valor);
    livro.FieldByName(QStringLiteral("codTipoPg"))->SetAsString(l.codTipoPg);
    UFinanceiro_Texto(livro, "docGerador", QString::number(l.docGerador));
    UFinanceiro_Texto(livro, "historico", l.historico);
    if (!l.codContasCaixa.isEmpty()) {
        livro.FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(l.codContasCaixa);
    }
    UFinanceiro_Inteiro(livro, "caixa", l.operador);
    UFinanceiro_Inteiro(livro, "idCaixa", l.caixa);
    livro.Post();
}

// The columns every account row of a launch has. Appends the row to `contas` and fills them;
// returns the history as stored (cut to its column), which the rows that follow copy. A row
// launched settled is settled at the launch by its operator for its whole amount; the data
// module's insert names every column, so an open row gets the columns' zero defaults.
struct UFinanceiro_LinhaConta
{
    TTipoOrigem origem;
    TTipoConta tipo;
    TStatusConta status;
    qint32 operador;
    qint32 caixa;
    qint64 idOrigem;
    qint32 pessoa;
    int parcela;
    int qtdeParcelas;
    QString historico;
    QString codContasCaixa; // none when empty
    QDateTime lancamento;
    QDate vencimento;
    Currency valTaxa;
    Currency valor;
    QString codTipoPg;
    QDateTime agora;
    Currency desconto = Currency(); // of a settled row
    Currency multa = Currency();
    Currency juros = Currency();
};

QString UFinanceiro_Conta(TDataSet &contas, const UFinanceiro_LinhaConta &l)
{
    contas.Append();
    UFinanceiro_Texto(contas, "tpOrigem", TipoOrigemToStr(l.origem));
    UFinanceiro_Texto(contas, "tipo", TipoContaToStr(l.tipo));
    UFinanceiro_Texto(contas, "status", StatusContaToStr(l.status));
    UFinanceiro_Inteiro(contas, "caixaLancamento", l.operador);
    UFinanceiro_Inteiro(contas, "idCaixa", l.caixa);
    UFinanceiro_Inteiro(contas, "idOrigem", l.idOrigem);
    UFinanceiro_Inteiro(contas, "idPessoa", l.pessoa);
    UFinanceiro_Inteiro(contas, "parcela", l.parcela);
    UFinanceiro_Inteiro(contas, "qtdeParcelas", l.qtdeParcelas);
    UFinanceiro_Texto(contas, "historico", l.historico);
    if (!l.codContasCaixa.isEmpty()) {
        contas.FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(l.codContasCaixa);
    }
    UFinanceiro_Momento(contas, "dtLancamento", l.lancamento);
    UFinanceiro_Data(contas, "dtVencimento", l.vencimento);
    UFinanceiro_Data(contas, "dtPrevisao", l.vencimento);
    UFinanceiro_Valor(contas, "valTaxa", l.valTaxa);
    UFinanceiro_Valor(contas, "valor", l.valor);
    contas.FieldByName(QStringLiteral("codTipoPg"))->SetAsString(l.codTipoPg);
    UFinanceiro_Momento(contas, "dtUltimaAlteracao", l.agora);
    const bool pago = l.status == scPago;
    UFinanceiro_Valor(contas, "valDesconto", pago ? l.desconto : Currency());
    UFinanceiro_Valor(contas, "valMulta", pago ? l.multa : Currency());
    UFinanceiro_Valor(contas, "valJuros", pago ? l.juros : Currency());
    UFinanceiro_Valor(contas, "valBaixa", pago ? l.valor : Currency());
    if (pago) {
        UFinanceiro_Inteiro(contas, "caixaBaixa", l.operador);
        UFinanceiro_Momento(contas, "dtBaixa", l.lancamento);
    }
    return contas.FieldByName(QStringLiteral("historico"))->AsString();
}

qint64 UFinanceiro_Pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// aPer percent of aBase taken exactly and rounded to `decimais` decimals by the ABNT rule
// (on an exact value the rule is the nearest value, an exact half to the even digit).
Currency UFinanceiro_Percentual(Currency aPer, Currency aBase, int decimais)
{
    const qint64 unidade = UFinanceiro_Pow10(4 - decimais);
    const __int128 num = __int128(aPer.raw()) * aBase.raw();
    const __int128 den = __int128(100) * Currency::Scale * unidade;
    return Currency::fromRaw(Currency::roundedQuotient(num, den) * unidade);
}

// The shared datasets one launch uses: what it opened is closed again with its condition line
// emptied, and a row that a failure left half inserted is dropped.
class UFinanceiro_Datasets
{
public:
    // The dataset, opened without rows when it is closed.
    TDataSet &Usar(TDataSet *ds)
    {
        if (!ds) {
            throw Exception(QStringLiteral("O conjunto de dados compartilhado não existe."));
        }
        if (!m_usados.contains(ds)) {
            m_usados << ds;
        }
        if (!ds->Active()) {
            m_abertos << ds;
            if (!AddSQLCondition(*ds, QStringLiteral("(1=2)"), true)) {
                throw Exception(QStringLiteral("Não foi possível abrir %1.").arg(ds->Name()));
            }
        }
        return *ds;
    }

    // After a failure: pending rows are dropped, errors of the closing give way to the first one.
    void Desfazer() noexcept
    {
        for (TDataSet *ds : std::as_const(m_usados)) {
            try {
                ds->Cancel();
            } catch (...) {
            }
        }
        for (TDataSet *ds : std::as_const(m_abertos)) {
            try {
                SQLRemoveWhere(*ds, false);
            } catch (...) {
            }
        }
        m_abertos.clear();
    }

    void Fechar()
    {
        const QList<TDataSet *> abertos = std::exchange(m_abertos, {});
        for (TDataSet *ds : abertos) {
            SQLRemoveWhere(*ds, false);
        }
    }

    ~UFinanceiro_Datasets() { Desfazer(); }

private:
    QList<TDataSet *> m_usados;
    QList<TDataSet *> m_abertos;
};

} // namespace

// ---------------------------------------------------------------- TLancamento

TLancamento::TLancamento(TDM1 *aDM) : m_dm(aDM ? aDM : DM1), ListaTipoPg(std::make_unique<TListaTipoPg>())
{
    if (!m_dm || !m_dm->ZConnection) {
        throw Exception(QStringLiteral("TLancamento.Create: \rO módulo de dados não foi criado."));
    }
    TConexao &conexao = *m_dm->ZConnection;
    ListaTipoPg->Carregar(conexao);
    try {
        bComissaoParcelaUnica = CfgInt(conexao, Cfg::InfoGeral_TipoComissao) == 4;
    } catch (const EConvertError &) {
        // A mode that is no number is the normal mode.
        bComissaoParcelaUnica = false;
    }
}

TLancamento::~TLancamento() = default;

void TLancamento::LimparContador()
{
    slIdContas.clear();
}

QString TLancamento::GetIdContasCriaDAS() const
{
    return slIdContas.join(QLatin1Char(','));
}

int TLancamento::GetQtdeContasCriadas() const
{
    return int(slIdContas.size());
}

bool TLancamento::Lancar(TStatusConta aStatus, bool aCredito)
{
    try {
        lancar(aStatus, aCredito);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(), QString::fromUtf8(e.what()));
    }
    return true;
}

void TLancamento::lancar(TStatusConta aStatus, bool aCredito)
{
    UFinanceiro_Datasets datasets;

    const QDateTime agora = UFinanceiro_Agora();
    if (Datas::IsZeroDateTime(FDtLancamento)) {
        FDtLancamento = agora;
    }
    if (Datas::IsZeroDate(FDtVencimento)) {
        FDtVencimento = QDate::currentDate();
    }

    const TTipoPg *tipoPg = ListaTipoPg->Find(FCodTipoPg);
    if (!tipoPg) {
        throw Exception(QStringLiteral("O tipo de pagamento \"%1\" não está cadastrado.").arg(FCodTipoPg));
    }

    // The due day replaces the day of the month; a day the month lacks gives its last day.
    QDate vencimento = FDtVencimento;
    if (FDiaVencimento > 0) {
        const QDate inicio(FDtVencimento.year(), FDtVencimento.month(), 1);
        vencimento = QDate(inicio.year(), inicio.month(), qMin(FDiaVencimento, inicio.daysInMonth()));
    }

    const bool temFinanceira = FTipo == tcCredito && tipoPg->IdFinanceira() > 0;
    const QString historico =
        aCredito ? FieldValues::CutToSize(QStringLiteral("[PgCred] ") + FHistorico, 1000) : FHistorico;
    const QString tipo = TipoContaToStr(FTipo);
    const bool pago = aStatus == scPago;

    TDataSet &contas = datasets.Usar(m_dm->zqContas);
    // A receivable of a financial company's payment type is owed by that company.
    const QString historicoGravado =
        UFinanceiro_Conta(contas, {.origem = FOrigem,
                                   .tipo = FTipo,
                                   .status = aStatus,
                                   .operador = FIdOperador,
                                   .caixa = FIdCaixa,
                                   .idOrigem = FIdOrigem,
                                   .pessoa = temFinanceira ? tipoPg->IdFinanceira() : FIdPessoa,
                                   .parcela = FParcela,
                                   .qtdeParcelas = FQtdeParcelas,
                                   .historico = historico,
                                   .codContasCaixa = FCodContasCaixa,
                                   .lancamento = FDtLancamento,
                                   .vencimento = vencimento,
                                   .valTaxa = FTaxa,
                                   .valor = FValor,
                                   .codTipoPg = FCodTipoPg,
                                   .agora = agora,
                                   .desconto = FDesconto,
                                   .multa = FMulta,
                                   .juros = FJuros});
    if (FIdCentroCusto > 0) {
        UFinanceiro_Inteiro(contas, "idCentroCusto", FIdCentroCusto);
    }
    UFinanceiro_TextoSeInformado(contas, "NumeroAutorizacaoRede", FNumeroAutorizacaoRede);
    UFinanceiro_TextoSeInformado(contas, "CNPJRedeAdquirente", FCNPJRedeAdquirente);
    UFinanceiro_TextoSeInformado(contas, "NumeroControle", FNumeroControle);
    UFinanceiro_TextoSeInformado(contas, "BinCartao", FBinCartao);
    UFinanceiro_TextoSeInformado(contas, "InstituicaoFinanceira", FInstituicaoFinanceira);
    UFinanceiro_TextoSeInformado(contas, "IdFila", FIdFila);
    UFinanceiro_TextoSeInformado(contas, "DonoCartao", FDonoCartao);
    UFinanceiro_TextoSeInformado(contas, "DataExpiracao", FDataExpiracao);
    UFinanceiro_TextoSeInformado(contas, "UltimosQuatroDigitos", FUltimosQuatroDigitos);
    if (FTipoIntegracao > 0) {
        UFinanceiro_Inteiro(contas, "TipoIntegracao", FTipoIntegracao);
    }
    if (FCodigoBandeira > 0) {
        UFinanceiro_Inteiro(contas, "CodigoBandeira", FCodigoBandeira);
    }

    // The card company's fee, rounded to two decimals by the ABNT rule.
    const Currency taxa = temFinanceira ? UFinanceiro_Percentual(tipoPg->Taxa(), FValor, 2) : Currency();

    contas.Post();
    FIdConta = contas.FieldByName(QStringLiteral("idConta"))->AsInt64();

    if (pago) {
        TDataSet &livro = datasets.Usar(m_dm->zqLivroCaixa);
        auto caixa = [&](const QString &tipoLivro, const QString &historicoLivro) {
            UFinanceiro_Caixa(livro, {FDtLancamento, agora, tipoLivro, FValor, FCodTipoPg, FIdConta, historicoLivro,
                                      FCodContasCaixa, FIdOperador, FIdCaixa});
        };
        caixa(tipo, historicoGravado);
        if (aCredito) {
            caixa(QStringLiteral("D"), QStringLiteral("Pagamento C/Saldo Conta: %1 valor: R$%2")
                                           .arg(FIdConta)
                                           .arg(FValor.toFixed(2, QLocale().decimalPoint().at(0))));
            TDiferencaBlo diferenca(m_dm->ZConnection);
            TDiferencaDto *d = diferenca.Registro();
            d->IdPessoa.SetValue(FIdPessoa);
            d->DtBase.SetValue(QDate::currentDate());
            d->Tipo.SetValue(QStringLiteral("D"));
            d->VValor.SetValue(FValor);
            d->Historico.SetValue(QString());
            const TReturnBoolean r = diferenca.Insert();
            if (r.HasError) {
                throw Exception(r.Mensage);
            }
        }
    }

    if (FIdConta < 1) {
        throw Exception(QStringLiteral("A id de conta inválida"));
    }
    slIdContas << QString::number(FIdConta);

    if (FValorComissao > Currency()) {
        TDataSet &comissoes = datasets.Usar(m_dm->zqComissoes);
        comissoes.Append();
        UFinanceiro_Inteiro(comissoes, "idConta", FIdConta);
        UFinanceiro_Inteiro(comissoes, "idVendedor", FIdVendedor);
        UFinanceiro_Data(comissoes, "dtBase", bComissaoParcelaUnica ? FDtLancamento.date() : FDtVencimento);
        UFinanceiro_Texto(comissoes, "historico", historicoGravado);
        UFinanceiro_Valor(comissoes, "vValor", FValorComissao);
        UFinanceiro_Texto(comissoes, "tipo", tipo);
        // The table's default: an open commission.
        UFinanceiro_Texto(comissoes, "status", QStringLiteral("A"));
        comissoes.Post();
    }

    if (taxa > Currency() && !FCodContasCaixaTaxa.isEmpty()) {
        const QString historicoTaxa = UFinanceiro_Conta(
            contas, {.origem = toConta,
                     .tipo = tcDebito,
                     .status = aStatus,
                     .operador = FIdOperador,
                     .caixa = FIdCaixa,
                     .idOrigem = FIdConta,
                     .pessoa = tipoPg->IdFinanceira(),
                     .parcela = 1,
                     .qtdeParcelas = 1,
                     .historico = QStringLiteral("Taxa Cartão: %1 ID:%2").arg(FHistorico).arg(FIdConta),
                     .codContasCaixa = FCodContasCaixaTaxa,
                     .lancamento = FDtLancamento,
                     .vencimento = vencimento,
                     .valTaxa = Currency(),
                     .valor = taxa,
                     .codTipoPg = FCodTipoPg,
                     .agora = agora});
        contas.Post();
        const qint64 idTaxa = contas.FieldByName(QStringLiteral("idConta"))->AsInt64();
        if (pago) {
            UFinanceiro_Caixa(datasets.Usar(m_dm->zqLivroCaixa),
                              {FDtLancamento, agora, TipoContaToStr(tcDebito), taxa, FCodTipoPg, idTaxa, historicoTaxa,
                               FCodContasCaixaTaxa, FIdOperador, FIdCaixa});
        }
    }

    datasets.Fechar();
}

bool TLancamento::LancarParcelas(const QDateTime &DataBase, int intervalo, bool IncrementarPrimeiro)
{
    QList<int> intervalos;
    for (int i = 0; i < FQtdeParcelas; ++i) {
        intervalos << intervalo;
    }
    return LancarParcelas(DataBase, intervalos, IncrementarPrimeiro);
}

bool TLancamento::LancarParcelas(const QDateTime &DataBase, const QList<int> &intervalos, bool IncrementarPrimeiro)
{
    QList<Currency> valores;
    for (int i = 0; i < FQtdeParcelas; ++i) {
        valores << FValor;
    }
    return LancarParcelas(DataBase, intervalos, valores, IncrementarPrimeiro);
}

bool TLancamento::LancarParcelas(const QDateTime &DataBase, const QList<int> &intervalos,
                                 const QList<Currency> &valores, bool IncrementarPrimeiro)
{
    if (intervalos.size() < FQtdeParcelas) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(),
                                   QStringLiteral("Foram informados %1 intervalos para %2 parcelas.")
                                       .arg(intervalos.size())
                                       .arg(FQtdeParcelas));
    }
    if (valores.size() < FQtdeParcelas) {
        Exception::raiseWithPrefix(
            UFinanceiro_Prefixo(),
            QStringLiteral("Foram informados %1 valores para %2 parcelas.").arg(valores.size()).arg(FQtdeParcelas));
    }
    // The datasets stay open over the whole series, so that each instalment does not open and
    // close them again; they are closed at the end as one launch would leave them.
    UFinanceiro_Datasets datasets;
    auto abrirOuFechar = [&](bool abrir) {
        try {
            if (!abrir) {
                datasets.Fechar();
            } else if (FQtdeParcelas > 0) {
                datasets.Usar(m_dm->zqContas);
                if (FValorComissao > Currency()) {
                    datasets.Usar(m_dm->zqComissoes);
                }
            }
        } catch (const Exception &e) {
            Exception::raiseWithPrefix(UFinanceiro_Prefixo(), e.message());
        }
    };
    abrirOuFechar(true);
    QDate data = DataBase.date();
    bool resultado = true;
    for (int i = 1; i <= FQtdeParcelas; ++i) {
        int intervalo = intervalos.at(i - 1);
        if (intervalo == 0) {
            intervalo = 30;
        }
        if (i > 1 || IncrementarPrimeiro) {
            // A day cut at a short month stays cut: the running date carries on from there.
            data = data.addMonths(intervalo / 30).addDays(intervalo % 30);
        }
        FDtVencimento = data;
        FParcela = i;
        FValor = valores.at(i - 1);
        if (resultado) {
            resultado = Lancar(scAberto, false);
        }
        if (bComissaoParcelaUnica) {
            FValorComissao = Currency();
        }
    }
    abrirOuFechar(false);
    return resultado;
}

// ---------------------------------------------------------------- TCalculaPrecoVenda

TCalculaPrecoVenda::TCompra TCalculaPrecoVenda::Compra(int decimais, bool comIPI) const
{
    TCompra c;
    c.desconto = UFinanceiro_Percentual(FDescontoPer, FPrecoCompra, decimais);
    c.frete = UFinanceiro_Percentual(FFretePer, FPrecoCompra, decimais);
    c.seguro = UFinanceiro_Percentual(FSeguroPer, FPrecoCompra, decimais);
    c.outras = UFinanceiro_Percentual(FOutrasDespPer, FPrecoCompra, decimais);
    c.ipi = comIPI ? UFinanceiro_Percentual(FIPIPer, FPrecoCompra, decimais) : FIPIVal;
    c.aquisicao = FPrecoCompra - c.desconto + c.frete + c.seguro + c.outras + (comIPI ? c.ipi : Currency());
    c.impCompra = UFinanceiro_Percentual(FImpCompraPer, c.aquisicao, 2);
    c.aquisicao += c.impCompra;
    return c;
}

void TCalculaPrecoVenda::GuardarCompra(const TCompra &aCompra)
{
    FDescontoVal = aCompra.desconto;
    FFreteVal = aCompra.frete;
    FSeguroVal = aCompra.seguro;
    FOutrasDespVal = aCompra.outras;
    FIPIVal = aCompra.ipi;
    FImpCompraVal = aCompra.impCompra;
    FValorAquisicao = aCompra.aquisicao;
}

void TCalculaPrecoVenda::CalculoEspecial()
{
    const Currency dentro = FImpVendaPer + FComissaoPer;
    FCalculado = dentro < Currency(100);
    if (!FCalculado) {
        return;
    }
    const TCompra compra = Compra(3, true);
    GuardarCompra(compra);
    FCustoVal = UFinanceiro_Percentual(FCustoPer, compra.aquisicao, 3);
    FLucroVal = UFinanceiro_Percentual(FLucroPer, compra.aquisicao, 3);
    const Currency fator = Currency(100) / (Currency(100) - dentro);
    FPrecoVenda = (compra.aquisicao + FCustoVal + FLucroVal) * fator;
    FImpVendaVal = UFinanceiro_Percentual(FImpVendaPer, FPrecoVenda, 3);
    FComissaoVal = UFinanceiro_Percentual(FComissaoPer, FPrecoVenda, 3);
}

void TCalculaPrecoVenda::CalculoFiscal()
{
    const Currency dentro = FImpVendaPer + FCustoPer + FLucroPer;
    FCalculado = dentro < Currency(100);
    if (!FCalculado) {
        return;
    }
    const TCompra compra = Compra(2, false);
    GuardarCompra(compra);
    const Currency fator = Currency(100) / (Currency(100) - dentro);
    FPrecoVenda = compra.aquisicao * fator;
    FImpVendaVal = UFinanceiro_Percentual(FImpVendaPer, FPrecoVenda, 2);
    FCustoVal = UFinanceiro_Percentual(FCustoPer, FPrecoVenda, 2);
    FComissaoVal = UFinanceiro_Percentual(FComissaoPer, FPrecoVenda, 2);
    FLucroVal = UFinanceiro_Percentual(FLucroPer, FPrecoVenda, 2);
}

void TCalculaPrecoVenda::CalculoInverso()
{
    const TCompra compra = Compra(2, true);
    FCalculado = !compra.aquisicao.isZero();
    if (!FCalculado) {
        return;
    }
    GuardarCompra(compra);
    FCustoVal = UFinanceiro_Percentual(FCustoPer, compra.aquisicao, 2);
    FImpVendaVal = UFinanceiro_Percentual(FImpVendaPer, FPrecoVenda, 2);
    FComissaoVal = UFinanceiro_Percentual(FComissaoPer, FPrecoVenda, 2);
    FLucroVal = FPrecoVenda - FImpVendaVal - compra.aquisicao - FCustoVal - FComissaoVal;
    // LucroVal x 100 / ValorAquisicao in one exact step, to four decimals.
    FLucroPer = Currency::fromRaw(
        Currency::roundedQuotient(__int128(FLucroVal.raw()) * 100 * Currency::Scale, compra.aquisicao.raw()));
}

// ---------------------------------------------------------------- TCalcularParcelamento

namespace {

// num / den to the nearest whole number, an exact half to the even one, without leaving 128 bits.
__int128 UFinanceiro_DividirPar(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    if (r > den - r || (r == den - r && (q % 2) != 0)) {
        q += num < 0 ? -1 : 1;
    }
    return q;
}

// (1 + aPer / 100) to the power n, to four decimals (an exact half to the even digit); false
// when the power does not fit. Worked in twelve decimals, which hold the sixth power of a base
// of six decimals exactly and keep every further rounding far below the fourth decimal.
bool UFinanceiro_Fator(Currency aPer, int n, Currency &fator)
{
    constexpr __int128 escala = 1000000000000LL; // 1e12
    const __int128 limite = std::numeric_limits<__int128>::max();
    auto multiplicar = [&](__int128 a, __int128 b, __int128 &r) {
        const __int128 aa = a < 0 ? -a : a;
        const __int128 bb = b < 0 ? -b : b;
        if (aa != 0 && bb > limite / aa) {
            return false;
        }
        r = UFinanceiro_DividirPar(a * b, escala);
        return true;
    };
    // 1 + p/100 in twelve decimals: p's raw value has four decimals, /100 adds two.
    __int128 base = escala + __int128(aPer.raw()) * 1000000;
    __int128 resultado = escala;
    for (int e = n; e > 0; e >>= 1) {
        if ((e & 1) && !multiplicar(resultado, base, resultado)) {
            return false;
        }
        if (e > 1 && !multiplicar(base, base, base)) {
            return false;
        }
    }
    const __int128 quatro = UFinanceiro_DividirPar(resultado, 100000000); // 1e8
    if (quatro > std::numeric_limits<qint64>::max() / 2 || quatro < std::numeric_limits<qint64>::min() / 2) {
        return false;
    }
    fator = Currency::fromRaw(qint64(quatro));
    return true;
}

} // namespace

void TCalcularParcelamento::CalcularComJurosComposto()
{
    Currency entrada = FComEntrada ? FEntrada : Currency();
    if (entrada > FCapital) {
        entrada = FCapital;
    }
    Currency fator;
    if (FQuantidade < 0 || !UFinanceiro_Fator(FPerJuros, FQuantidade, fator)) {
        FCalculado = false;
        return;
    }
    const Currency financiado = FCapital - entrada;
    const Currency parcelado = financiado * fator;
    FEntrada = entrada;
    FCapitalParcelado = parcelado;
    FValJuros = parcelado - financiado;
    if (FQuantidade >= 1) {
        FParcela = Currency::fromRaw(Currency::roundedQuotient(parcelado.raw(), FQuantidade));
        FMontante = FParcela * FQuantidade + entrada;
    } else {
        FMontante = entrada + parcelado;
    }
    FCalculado = true;
}
