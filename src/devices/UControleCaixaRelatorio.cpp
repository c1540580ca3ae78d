// The session report of the register controller: what went through one register during one
// session, as text lines of 48 or 70 columns, shown in the preview, printed on the receipt
// printer at the closing and on an A4 page by the report screen.
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "devices/UControleCaixa.h"
#include "devices/UMiniImpressora.h"

#include <QVariantMap>
#include <memory>

namespace {

// R, L and Z of the layout: spaces before, spaces after, zeros before; none cuts a longer text.
QString UControleCaixaRelatorio_R(const QString &s, int n)
{
    return PadLeft(s, QStringLiteral(" "), n);
}
QString UControleCaixaRelatorio_L(const QString &s, int n)
{
    return PadRight(s, QStringLiteral(" "), n);
}
QString UControleCaixaRelatorio_Z(const QString &s, int n)
{
    return PadLeft(s, QStringLiteral("0"), n);
}
// Numbers and amounts in the program's own (Brazilian) forms, whatever the machine's locale.
QString UControleCaixaRelatorio_N(Currency x)
{
    return x.toBrazilian(2, true);
}
QString UControleCaixaRelatorio_C(Currency x)
{
    return CurrencyToTextF(x, ffCurrency, 2);
}
QString UControleCaixaRelatorio_Centro(const QString &s, int largura)
{
    return QString(std::max<qsizetype>(0, (largura - s.size()) / 2), QLatin1Char(' ')) + s;
}

// The text cut into pieces of `tamanho` characters (none for an empty text).
QStringList UControleCaixaRelatorio_Pedacos(const QString &texto, int tamanho)
{
    QStringList pedacos;
    for (qsizetype i = 0; i < texto.size(); i += tamanho) {
        pedacos << texto.mid(i, tamanho);
    }
    return pedacos;
}

struct UControleCaixaRelatorio_Lancamento
{
    QString conta;
    QString operador;
    QDateTime momento;
    QString historico;
    QString tipo;
    QString codTipoPg;
    QString descricaoPg;
    Currency valor;
};

} // namespace

std::vector<TLinhaRelatorioCaixa> TControleCaixa::LinhasCaixa(int IdEntrada, int largura, bool fechamento)
{
    using Linha = TLinhaRelatorioCaixa;
    const int W = largura;
    TConexao &conexao = *FConexao;

    auto sessao = Consulta(
        {QStringLiteral("SELECT eo.idEntradaOperador, eo.idCaixa, eo.dtHrEntrada, eo.dtHrSaida,"),
         QStringLiteral("  CONCAT(cx.idCaixa, ' - ', COALESCE(cx.descricao, '')) AS Caixa,"),
         QStringLiteral("  CONCAT(ao1.idOperador, ' - ', COALESCE(ao1.login, '')) AS OperadorAbertura,"),
         QStringLiteral("  CONCAT(ao2.idOperador, ' - ', COALESCE(ao2.login, '')) AS OperadorFechamento"),
         QStringLiteral("FROM entrada_operadores eo"), QStringLiteral("JOIN caixas cx ON(cx.idCaixa = eo.idCaixa)"),
         QStringLiteral("JOIN acesso_operadores ao1 ON(ao1.idOperador = eo.idOprAbertura)"),
         QStringLiteral("LEFT JOIN acesso_operadores ao2 ON(ao2.idOperador = eo.idOprFechamento)"),
         QStringLiteral("WHERE eo.idEntradaOperador = :idEntradaOperador")},
        {{QStringLiteral("idEntradaOperador"), IdEntrada}});
    if (sessao->IsEmpty()) {
        throw Exception(
            QStringLiteral("TControleCaixa.ImprimirCaixa: A abertura de caixa %1 não existe.").arg(IdEntrada));
    }
    const int idCaixa = sessao->FieldByName(QStringLiteral("idCaixa"))->AsInteger();
    const QString caixa = sessao->FieldByName(QStringLiteral("Caixa"))->AsString();
    const QString oprAbertura = sessao->FieldByName(QStringLiteral("OperadorAbertura"))->AsString();
    const QString oprFechamento = sessao->FieldByName(QStringLiteral("OperadorFechamento"))->AsString();
    const QDateTime abertura = sessao->FieldByName(QStringLiteral("dtHrEntrada"))->AsDateTime();
    const bool fechado = !sessao->FieldByName(QStringLiteral("dtHrSaida"))->IsNull();
    const QDateTime saida = fechado ? sessao->FieldByName(QStringLiteral("dtHrSaida"))->AsDateTime() : QDateTime();
    const QDateTime fim = fechado ? saida : GetDataHora();

    const QString sup = CfgCode(conexao, Cfg::InfoGeral_codContasCaixaSuprimento);
    const QString san = CfgCode(conexao, Cfg::InfoGeral_codContasCaixaSangria);
    const QString est = CfgCode(conexao, Cfg::InfoGeral_codContaCaixaEstorno);
    const QString be = CfgCode(conexao, Cfg::InfoGeral_codContasCaixaBatEntrada);
    const QString bs = CfgCode(conexao, Cfg::InfoGeral_codContasCaixaBatSaida);

    const QVariantMap periodo = {{QStringLiteral("idCaixa"), idCaixa},
                                 {QStringLiteral("inicio"), Datas::ToYMDHMS(abertura)},
                                 {QStringLiteral("fim"), Datas::ToYMDHMS(fim)}};
    QVariantMap contas = periodo;
    contas.insert(QStringLiteral("sup"), sup);
    contas.insert(QStringLiteral("be"), be);
    contas.insert(QStringLiteral("bs"), bs);
    contas.insert(QStringLiteral("est"), est);

    // The sales of a register in the period as rows "sv" (payment type, value, sale): the
    // receivables of movements issued in the period, and those of sales made of services only,
    // which are receivables of the service ticket ("SER"), launched in the period.
    const QStringList vendasDoPeriodo = {
        QStringLiteral("FROM (SELECT c.codTipoPg, c.valor, m.idVenda"),
        QStringLiteral("  FROM contas c"),
        QStringLiteral("  JOIN movimentacao m ON(m.idMovimentacao = c.idOrigem)"),
        QStringLiteral("  WHERE c.tpOrigem = 'MOV'"),
        QStringLiteral("  AND c.`status` <> 'C'"),
        QStringLiteral("  AND m.stMov <> 'C'"),
        QStringLiteral("  AND c.idCaixa = :idCaixa"),
        QStringLiteral("  AND ADDTIME(m.dtEmissao, m.hrEmissao) BETWEEN :inicio AND :fim"),
        QStringLiteral("  AND LOCATE('RST:', COALESCE(c.historico, '')) = 0"),
        QStringLiteral("  UNION ALL"),
        QStringLiteral("  SELECT c.codTipoPg, c.valor, s.idVenda"),
        QStringLiteral("  FROM contas c"),
        QStringLiteral("  JOIN servicos s ON(s.idServico = c.idOrigem)"),
        QStringLiteral("  WHERE c.tpOrigem = 'SER'"),
        QStringLiteral("  AND c.`status` <> 'C'"),
        QStringLiteral("  AND COALESCE(s.cancelado, 'N') <> 'S'"),
        QStringLiteral("  AND c.idCaixa = :idCaixa"),
        QStringLiteral("  AND c.dtLancamento BETWEEN :inicio AND :fim"),
        QStringLiteral("  AND LOCATE('RST:', COALESCE(c.historico, '')) = 0) sv")};
    const QString assinado = QStringLiteral("COALESCE(SUM(CASE WHEN l.tipo = 'C' THEN l.valor ELSE -l.valor END), 0)");
    const QString recebimentos = QStringLiteral(
        "FROM livro_caixa l WHERE l.idCaixa = :idCaixa AND l.codTipoPg = t.codTipoPg "
        "AND l.codContasCaixa NOT IN (:sup, :be) AND (l.tipo = 'C' OR (l.tipo = 'D' AND l.codContasCaixa = :est)) "
        "AND l.dtLancamento BETWEEN :inicio AND :fim");
    const QString diferencas =
        QStringLiteral("FROM livro_caixa l WHERE l.idCaixa = :idCaixa AND l.codTipoPg = t.codTipoPg "
                       "AND l.codContasCaixa IN (:be, :bs) AND l.dtLancamento BETWEEN :inicio AND :fim");
    auto tipos =
        Consulta(QStringList{QStringLiteral("SELECT t.codTipoPg, t.descricao,"),
                             QStringLiteral("  (SELECT COALESCE(SUM(sv.valor), 0)")}
                     << vendasDoPeriodo
                     << QStringList{QStringLiteral("     WHERE sv.codTipoPg = t.codTipoPg) AS Vendas,"),
                                    QStringLiteral("  (SELECT ") + assinado + QLatin1Char(' ') + recebimentos +
                                        QStringLiteral(
                                            " AND LOCATE('[PgCred]', COALESCE(l.historico, '')) = 0) AS Recebimentos,"),
                                    QStringLiteral("  (SELECT ") + assinado + QLatin1Char(' ') + recebimentos +
                                        QStringLiteral(
                                            " AND LOCATE('[PgCred]', COALESCE(l.historico, '')) > 0) AS BaixaCredito,"),
                                    QStringLiteral("  (SELECT ") + assinado + QLatin1Char(' ') + diferencas +
                                        QStringLiteral(") AS Diferenca,"),
                                    QStringLiteral("  (SELECT l.historico ") + diferencas +
                                        QStringLiteral(" ORDER BY l.idLivroCaixa LIMIT 1) AS Motivo"),
                                    QStringLiteral("FROM tipo_pg t"), QStringLiteral("GROUP BY t.codTipoPg"),
                                    QStringLiteral("ORDER BY t.codTipoPg")},
                 contas);

    auto livro = Consulta(
        {QStringLiteral("SELECT l.codContasCaixa, ao.nomeExibicao, l.dtLancamento, l.historico, l.tipo, l.codTipoPg,"),
         QStringLiteral("  t.descricao, l.valor"), QStringLiteral("FROM livro_caixa l"),
         QStringLiteral("LEFT JOIN acesso_operadores ao ON(ao.idOperador = l.caixa)"),
         QStringLiteral("LEFT JOIN tipo_pg t ON(t.codTipoPg = l.codTipoPg)"),
         QStringLiteral("WHERE l.idCaixa = :idCaixa"), QStringLiteral("AND l.dtLancamento BETWEEN :inicio AND :fim"),
         QStringLiteral("AND LOCATE('Pagamento C/Saldo', COALESCE(l.historico, '')) = 0"),
         QStringLiteral("ORDER BY l.idLivroCaixa")},
        periodo);

    auto cancelados = Consulta(
        {QStringLiteral("SELECT COALESCE(SUM(c.valor), 0) AS Valor"), QStringLiteral("FROM contas c"),
         QStringLiteral("JOIN movimentacao m ON(m.idMovimentacao = c.idOrigem)"),
         QStringLiteral("WHERE c.tpOrigem = 'MOV'"), QStringLiteral("AND c.`status` = 'C'"),
         QStringLiteral("AND c.idCaixa = :idCaixa"), QStringLiteral("AND c.dtLancamento BETWEEN :inicio AND :fim")},
        periodo);

    std::vector<Linha> r;
    const auto add = [&r](const QString &texto, Linha::TEstilo estilo = Linha::Normal) {
        r.push_back({texto, estilo});
    };
    const auto total = [&](const QString &rotulo, Currency valor, bool negrito) {
        add(UControleCaixaRelatorio_R(rotulo, W - 14) + UControleCaixaRelatorio_R(UControleCaixaRelatorio_C(valor), 14),
            negrito && fechamento ? Linha::Total : Linha::Normal);
    };
    const auto secao = [&](const QString &titulo) {
        add(QString());
        if (fechamento) {
            add(titulo, Linha::Secao);
        } else {
            add(UControleCaixaRelatorio_Centro(titulo, W));
        }
        add(QString(W, QLatin1Char('=')));
    };

    // 1. Header.
    add(QString(W, QLatin1Char('#')));
    if (fechamento) {
        add(QStringLiteral("FECHAMENTO DO CAIXA"), Linha::Titulo);
    } else {
        add(UControleCaixaRelatorio_Centro(
            fechado ? QStringLiteral("MOVIMENTAÇÃO DO CAIXA") : QStringLiteral("MOVIMENTAÇÃO DO CAIXA ATUAL"), W));
    }
    add(QString(W, QLatin1Char('#')));
    add(QStringLiteral("Caixa: ") + LeftText(caixa, W - 7));
    add(QStringLiteral("Data Abertura:   ") + Datas::ToBRDateTime(abertura));
    if (fechado) {
        add(QStringLiteral("Data Fechamento: ") + Datas::ToBRDateTime(saida));
    }
    if (oprAbertura != oprFechamento) {
        add(QStringLiteral("Operador Abertura:   ") + LeftText(oprAbertura, W - 21));
        if (fechado) {
            add(QStringLiteral("Operador Fechamento: ") + LeftText(oprFechamento, W - 21));
        }
    } else {
        add(QStringLiteral("Operador: ") + LeftText(oprAbertura, W - 10));
    }

    // 2. Sales.
    add(QString());
    add(QStringLiteral("Vendas.:"));
    add(QString());
    Currency totalVendas;
    for (tipos->First(); !tipos->Eof(); tipos->Next()) {
        const Currency v = tipos->FieldByName(QStringLiteral("Vendas"))->AsCurrency();
        totalVendas += v;
        add(UControleCaixaRelatorio_Z(tipos->FieldByName(QStringLiteral("codTipoPg"))->AsString(), 2) +
            QLatin1Char(' ') +
            UControleCaixaRelatorio_L(tipos->FieldByName(QStringLiteral("descricao"))->AsString(), 20) +
            QLatin1Char(' ') + UControleCaixaRelatorio_R(UControleCaixaRelatorio_N(v), W - 24));
    }
    add(QString(W, QLatin1Char('-')));
    total(QStringLiteral("Total vendas:"), totalVendas, true);

    // 3. Receipts with the counted cash and the count's differences.
    add(QString());
    add(QStringLiteral("Recebimentos.:"));
    add(QString());
    add(W == 70 ? QStringLiteral("FORMA RECEBIMENTO                   V. RECEBIDO               V. CAIXA")
                : QStringLiteral("FORMA RECEBIMENTO        V. RECEBIDO    V. CAIXA"));
    const int a = W == 70 ? 23 : 12;
    const int b = W == 70 ? 22 : 11;
    Currency totalRecebimentos;
    Currency totalCredito;
    for (tipos->First(); !tipos->Eof(); tipos->Next()) {
        const Currency rec = tipos->FieldByName(QStringLiteral("Recebimentos"))->AsCurrency();
        const Currency dif = tipos->FieldByName(QStringLiteral("Diferenca"))->AsCurrency();
        totalRecebimentos += rec + dif;
        totalCredito += tipos->FieldByName(QStringLiteral("BaixaCredito"))->AsCurrency();
        add(UControleCaixaRelatorio_Z(tipos->FieldByName(QStringLiteral("codTipoPg"))->AsString(), 2) +
            QLatin1Char(' ') +
            UControleCaixaRelatorio_L(tipos->FieldByName(QStringLiteral("descricao"))->AsString(), 20) +
            QLatin1Char(' ') + UControleCaixaRelatorio_R(UControleCaixaRelatorio_N(rec), a) + QLatin1Char(' ') +
            UControleCaixaRelatorio_R(UControleCaixaRelatorio_N(rec + dif), b));
        if (!dif.isZero()) {
            add(QStringLiteral("  Diferença ") + UControleCaixaRelatorio_N(dif));
            const QString motivo = tipos->FieldByName(QStringLiteral("Motivo"))->AsString();
            // A count without a reason keeps only the history's prefix.
            if (motivo.trimmed() != QLatin1String("Batimento Caixa:")) {
                for (const QString &p : UControleCaixaRelatorio_Pedacos(motivo, W - 2)) {
                    add(QStringLiteral("  ") + p);
                }
            }
        }
    }
    add(QString(W, QLatin1Char('-')));
    total(QStringLiteral("Total recebimentos:"), totalRecebimentos, true);

    // 4. Settlements paid from customer credit.
    add(QString());
    total(QStringLiteral("Total baixa de crédito:"), totalCredito, true);

    // 5 to 7. Supplies, withdrawals and expenses: the cash-book entries of the period.
    std::vector<UControleCaixaRelatorio_Lancamento> lancamentos;
    lancamentos.reserve(size_t(livro->RecordCount()));
    {
        const TField *fConta = livro->FieldByName(QStringLiteral("codContasCaixa"));
        const TField *fOperador = livro->FieldByName(QStringLiteral("nomeExibicao"));
        const TField *fMomento = livro->FieldByName(QStringLiteral("dtLancamento"));
        const TField *fHistorico = livro->FieldByName(QStringLiteral("historico"));
        const TField *fTipo = livro->FieldByName(QStringLiteral("tipo"));
        const TField *fCodigo = livro->FieldByName(QStringLiteral("codTipoPg"));
        const TField *fDescricao = livro->FieldByName(QStringLiteral("descricao"));
        const TField *fValor = livro->FieldByName(QStringLiteral("valor"));
        for (livro->First(); !livro->Eof(); livro->Next()) {
            lancamentos.push_back({fConta->AsString(), fOperador->AsString(), fMomento->AsDateTime(),
                                   fHistorico->AsString(), fTipo->AsString(), fCodigo->AsString(),
                                   fDescricao->AsString(), fValor->AsCurrency()});
        }
    }
    const auto lancamento = [&](const UControleCaixaRelatorio_Lancamento &l) {
        QString s = UControleCaixaRelatorio_L(LeftText(l.operador, 13), 13) + QLatin1Char(' ') +
                    Datas::ToBRDateTime(l.momento) + QLatin1Char(' ');
        if (W == 70) {
            s += UControleCaixaRelatorio_Z(l.codTipoPg, 2) + QLatin1Char(' ') +
                 UControleCaixaRelatorio_L(l.descricaoPg, 18) + QLatin1Char(' ');
        }
        add(s + UControleCaixaRelatorio_R(UControleCaixaRelatorio_C(l.valor), 14));
    };
    const auto listar = [&](const QString &titulo, const QString &rotulo,
                            const std::function<bool(const UControleCaixaRelatorio_Lancamento &)> &toma,
                            bool comHistorico) {
        secao(titulo);
        Currency soma;
        for (const UControleCaixaRelatorio_Lancamento &l : lancamentos) {
            if (!toma(l)) {
                continue;
            }
            soma += l.valor;
            lancamento(l);
            if (comHistorico) {
                for (const QString &p : UControleCaixaRelatorio_Pedacos(l.historico, W - 2)) {
                    add(QStringLiteral("  ") + p);
                }
            }
        }
        total(rotulo, soma, false);
        return soma;
    };
    const Currency totalSuprimentos = listar(
        QStringLiteral("SUPRIMENTOS"), QStringLiteral("Total suprimentos:"),
        [&](const UControleCaixaRelatorio_Lancamento &l) { return l.conta == sup; }, false);
    const Currency totalSangrias = listar(
        QStringLiteral("SANGRIAS"), QStringLiteral("Total sangrias:"),
        [&](const UControleCaixaRelatorio_Lancamento &l) { return l.conta == san; }, false);
    const Currency totalDespesas = listar(
        QStringLiteral("DESPESAS"), QStringLiteral("Total despesas:"),
        [&](const UControleCaixaRelatorio_Lancamento &l) {
            return l.tipo != QLatin1String("C") && l.conta != san && l.conta != est && l.conta != bs;
        },
        true);

    // 8. Cancelled sales, for information only.
    add(QString());
    total(QStringLiteral("Cancelados(Meramente informativo):"),
          cancelados->FieldByName(QStringLiteral("Valor"))->AsCurrency(), false);

    // 9. Grand total.
    add(QString());
    total(QStringLiteral("Total Geral:"), totalRecebimentos + totalSuprimentos - totalSangrias - totalDespesas, true);

    // 10. Sales per seller, on the page only.
    if (W == 70) {
        auto vendedores = Consulta(
            QStringList{QStringLiteral("SELECT v.idVendedor, p.razaoSocial, COALESCE(SUM(sv.valor), 0) AS Vendas")}
                << vendasDoPeriodo
                << QStringList{QStringLiteral("JOIN vendas v ON(v.idVenda = sv.idVenda)"),
                               QStringLiteral("JOIN pessoas p ON(p.idPessoa = v.idVendedor)"),
                               QStringLiteral("GROUP BY v.idVendedor"), QStringLiteral("ORDER BY v.idVendedor")},
            periodo);
        add(QString());
        add(QStringLiteral("Vendedores.:"));
        add(QString());
        Currency soma;
        for (vendedores->First(); !vendedores->Eof(); vendedores->Next()) {
            const Currency v = vendedores->FieldByName(QStringLiteral("Vendas"))->AsCurrency();
            soma += v;
            add(UControleCaixaRelatorio_Z(vendedores->FieldByName(QStringLiteral("idVendedor"))->AsString(), 5) +
                QLatin1Char(' ') +
                UControleCaixaRelatorio_L(vendedores->FieldByName(QStringLiteral("razaoSocial"))->AsString(), 45) +
                QLatin1Char(' ') + UControleCaixaRelatorio_R(UControleCaixaRelatorio_N(v), 18));
        }
        add(QString(W, QLatin1Char('-')));
        total(QStringLiteral("Total vendas por vendedor:"), soma, false);
    }

    // 11. Footer.
    add(QStringLiteral(" "));
    add(UControleCaixaRelatorio_Centro(Rodape(), W));
    return r;
}

QStringList TControleCaixa::ImprimirCaixa(int IdEntrada, TSistemaOrigem SistemaOrigem, TTipoImpressao TipoImpressao)
{
    Q_UNUSED(SistemaOrigem); // every caller asks for all sales
    QStringList linhas;
    for (const TLinhaRelatorioCaixa &l :
         LinhasCaixa(IdEntrada, TipoImpressao == TControleCaixa::TTipoImpressao::tiA4 ? 70 : 48, false)) {
        linhas << l.Texto;
    }
    return linhas;
}

void TControleCaixa::ExibirPrevia(int Caixa, TSistemaOrigem SistemaOrigem)
{
    const TReturnInteger id = GetIdEntradaOperador(Caixa);
    if (id.HasError) {
        return;
    }
    if (!Telas().Visualizar) {
        throw Exception(
            QStringLiteral("TControleCaixa.ExibirPrevia: A tela de visualização do caixa não está disponível."));
    }
    Telas().Visualizar(ImprimirCaixa(id.Value, SistemaOrigem, TControleCaixa::TTipoImpressao::tiMiniImpressora));
}

void TControleCaixa::ImprimirFechamento(int Caixa, TSistemaOrigem SistemaOrigem)
{
    Q_UNUSED(SistemaOrigem);
    std::unique_ptr<AMiniImpressora> imp = Impressora();
    if (!imp) {
        return;
    }
    const std::optional<TSessao> s = UltimaSessao(Caixa);
    if (!s) {
        return;
    }
    TFonteMiniImpressora titulo;
    titulo.Negrito = true;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    TFonteMiniImpressora secao;
    secao.Negrito = true;
    secao.Alinhamento = TAlinhamento::Centralizado;
    TFonteMiniImpressora negrito;
    negrito.Negrito = true;
    for (const TLinhaRelatorioCaixa &l : LinhasCaixa(s->idEntradaOperador, 48, true)) {
        switch (l.Estilo) {
        case TLinhaRelatorioCaixa::Titulo:
            imp->AddTexto(l.Texto, &titulo);
            break;
        case TLinhaRelatorioCaixa::Secao:
            imp->AddTexto(l.Texto, &secao);
            break;
        case TLinhaRelatorioCaixa::Total:
            imp->AddTexto(l.Texto, &negrito);
            break;
        case TLinhaRelatorioCaixa::Normal:
            imp->AddTexto(l.Texto);
            break;
        }
    }
    imp->Imprimir(true);
}
