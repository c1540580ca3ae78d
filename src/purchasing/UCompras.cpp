/*
 * Turns a purchase order into a stock entry and, on request, its payables, and holds the
 * arithmetic of the payment plan. The small functions for intervals, due dates and values touch no
 * database. FinalizarCompra uses three of them when it launches the instalments, so a change in
 * their rounding or dates changes the payables. FinalizarCompra runs inside one unit of work: it
 * reads and locks the order, checks the choices, writes the movement and its items through the
 * shared datasets of TDM1, launches the payables and last marks the order finished. Nothing stays
 * unless Confirmar is reached, so each new write belongs before it.
 */
#include "purchasing/UCompras.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "fiscal/uSqlParametros.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace P = uSqlParametros;

namespace {

// The supplier's name and address go on the entry whole; a text its column cannot hold stops
// the entry, naming the column.
void UCompras_Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    SetTextoInteiro(*ds.FieldByName(QLatin1String(campo)), valor, QStringLiteral("Entrada da compra"));
}

// One order row held in memory, so that the total is known and checked before anything is written
// and the items can be copied after the movement has its key.
struct UCompras_Item
{
    int idItem = 0;
    qint64 idProduto = 0;
    Currency qtde, valUn, valFrete, subTotal;
};

// The datasets without the finishing's restriction, whatever happens.
class UCompras_Devolver
{
public:
    // Keeps only a reference: the TDM1 must outlive this object.
    explicit UCompras_Devolver(TDM1 &dm) : m_dm(dm) {}
    // A destructor must not throw, least of all while another exception is unwinding, so a failure
    // to remove the condition is swallowed and both datasets are closed all the same.
    ~UCompras_Devolver()
    {
        try {
            SQLRemoveWhere(*m_dm.zqMovimentacao, false);
        } catch (...) {
            // closed before: nothing to undo
        }
        m_dm.zqItens->Close();
        m_dm.zqMovimentacao->Close();
    }

private:
    TDM1 &m_dm;
};

// Builds a refusal: Finalizada keeps its default false, and the caller gets the text, the icon and
// the field to focus.
TRespostaFinalizacaoCompra UCompras_Recusa(const QString &mensagem, bool erro, TFocoFinalizacaoCompra foco)
{
    TRespostaFinalizacaoCompra r;
    r.Mensagem = mensagem;
    r.Erro = erro;
    r.Foco = foco;
    return r;
}

} // namespace

// The pieces are joined by the separator rather than each ended with it, so ContarParcelasCompra
// gets the same number back: 3 gives two separators, which count as 3. Zero or a negative count
// never enters the loop.
QString IntervalosPadraoCompra(int qtdeParcelas)
{
    QStringList l;
    for (int i = 0; i < qtdeParcelas; ++i) {
        l << QStringLiteral("30");
    }
    return l.join(QLatin1Char('\\'));
}

// Counts separators, not valid numbers: 30\x\60 has two and gives 3. IntervalosParcelasCompra
// later supplies a value for the piece that is no number.
int ContarParcelasCompra(QString &intervalo)
{
    if (intervalo.isEmpty()) {
        return 0;
    }
    if (intervalo.endsWith(QLatin1Char('\\'))) {
        intervalo.chop(1);
    }
    if (intervalo.startsWith(QLatin1Char('\\'))) {
        intervalo.remove(0, 1);
    }
    const int n = int(intervalo.count(QLatin1Char('\\')));
    if (n > 0) {
        return n + 1;
    }
    // Without a separator the text must be a positive whole number to count as one instalment: 45
    // gives 1, while 0 or a text with letters gives 0.
    bool ok = false;
    const int v = intervalo.trimmed().toInt(&ok);
    return ok && v > 0 ? 1 : 0;
}

// Judges one key against the text before that key is applied. The caret position is not known
// here, so the test on the separator looks at the end of the text.
bool TeclaAceitaIntervaloCompra(const QString &textoAtual, QChar tecla)
{
    if ((tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) || tecla == QLatin1Char('\b') || tecla == QLatin1Char('.')) {
        return true;
    }
    // A separator only after a number: never first, never two in a row.
    return tecla == QLatin1Char('\\') && !textoAtual.isEmpty() && !textoAtual.endsWith(QLatin1Char('\\'));
}

// Returns exactly qtdeParcelas entries, none when the count is 0 or less, so the caller may index
// by instalment number. Surplus pieces are ignored.
QList<int> IntervalosParcelasCompra(const QString &intervalo, int qtdeParcelas)
{
    const QStringList partes = intervalo.split(QLatin1Char('\\'));
    QList<int> r;
    for (int i = 0; i < qtdeParcelas; ++i) {
        bool ok = false;
        // A missing piece never reaches toInt, so ok stays false and the default applies. For
        // 15\x\0 and 4 instalments the result is 15, 30, 0, 30; a negative number also becomes 30.
        const int v = i < partes.size() ? partes.at(i).trimmed().toInt(&ok) : 0;
        r << (ok && v >= 0 ? v : 30);
    }
    return r;
}

// Whole months are added before the odd days, and the order matters at month ends. From 31 January
// of a common year, 45 days means one month, clamped to 28 February, and then 15 days: 15 March.
QDate VencimentoSeguinteCompra(const QDate &anterior, int intervalo)
{
    if (intervalo <= 0) {
        intervalo = 30;
    }
    return anterior.addMonths(intervalo / 30).addDays(intervalo % 30);
}

Currency SubTotalItemCompra(Currency qtde, Currency valUn)
{
    return qtde * valUn;
}

// The quantity test comes first because it also guards the division. With quantity 4, subtotal 100
// and freight 20 the unit value is 30.
Currency ValorUnitarioItemCompra(Currency qtde, Currency subTotal, Currency valFrete, Currency valUnAtual)
{
    if (qtde <= Currency()) {
        return valUnAtual;
    }
    return (subTotal + valFrete) / qtde;
}

// The value of one regular instalment; the guard avoids dividing by zero. ParcelasCompra corrects
// what the rounding leaves over.
Currency ValorParcelaCompra(Currency total, Currency entrada, int qtdeParcelas)
{
    if (qtdeParcelas <= 0) {
        return Currency();
    }
    // Halves to the even digit: the ABNT rule.
    return TCalculo::Arredondamento((total - entrada) / Currency(qtdeParcelas), -2);
}

// The first n - 1 instalments are equal and the last is whatever remains, so the sum is exact
// whichever way the rounding went. 100.00 in 3 gives 33.33, 33.33, 33.34, and 200.00 in 3 gives
// 66.67, 66.67, 66.66.
QList<Currency> ParcelasCompra(Currency total, Currency entrada, int qtdeParcelas)
{
    QList<Currency> r;
    if (qtdeParcelas <= 0) {
        return r;
    }
    const Currency parcela = ValorParcelaCompra(total, entrada, qtdeParcelas);
    Currency soma;
    for (int k = 1; k < qtdeParcelas; ++k) {
        r << parcela;
        soma += parcela;
    }
    r << (total - entrada - soma);
    return r;
}

// Reports the first failing check only, in the order below. The register, the account and the
// payment plan matter only when payables are asked for.
TRespostaFinalizacaoCompra ValidarFinalizacaoCompra(const TFinalizacaoCompra &f, Currency vEntrada, int qtdeParcelas)
{
    if (f.IdEstoque <= 0) {
        return UCompras_Recusa(QStringLiteral("Selecione um Estoque"), true, TFocoFinalizacaoCompra::Estoque);
    }
    if (f.GerarContas) {
        if (f.IdCaixa <= 0) {
            return UCompras_Recusa(QStringLiteral("Selecione um caixa."), false, TFocoFinalizacaoCompra::Caixa);
        }
        if (f.CodContasCaixa.trimmed().isEmpty()) {
            return UCompras_Recusa(QStringLiteral("Selecione um Conta Caixa."), true,
                                   TFocoFinalizacaoCompra::ContaCaixa);
        }
        if (vEntrada <= Currency() && qtdeParcelas <= 0) {
            return UCompras_Recusa(
                QStringLiteral("A entrada e/ou a quantidade de parcelas deve(m) ser maior que zero."), false,
                TFocoFinalizacaoCompra::Entrada);
        }
    }
    TRespostaFinalizacaoCompra ok;
    ok.Finalizada = true;
    return ok;
}

// Must run inside an open transaction, since the row lock taken by FOR UPDATE ends with it. The
// status is trimmed and upper-cased before the comparison, as FinalizarCompra does too.
bool TravarCompraAberta(TConexao &conexao, qint64 idCompra)
{
    if (idCompra <= 0) {
        return true;
    }
    QSqlQuery q = P::NovaConsulta(conexao);
    P::Preparar(q, QStringLiteral("SELECT status FROM compras WHERE idCompra = :id FOR UPDATE"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(idCompra));
    P::Executar(q);
    return !q.next() || P::LerTexto(q.value(0)).trimmed().toUpper() != QLatin1String("F");
}

TRespostaFinalizacaoCompra FinalizarCompra(TDM1 &dm, qint64 idCompra, const TFinalizacaoCompra &f)
{
    TConexao &c = *dm.ZConnection;
    // Opened before the first read so that the lock belongs to this transaction. Leaving before
    // Confirmar, by a refusal or an exception, commits nothing.
    TUnidadeTrabalho unidade(c);

    // The order row stays locked until the commit: a second save of the same order, here or at
    // another workstation, waits and then finds it finished.
    QSqlQuery q = P::NovaConsulta(c);
    // High precision makes the driver hand over decimals as text, so money does not pass through a
    // binary double on its way to Currency.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    P::Preparar(q, QStringLiteral("SELECT c.status, c.idPessoa, c.dtEmissao, c.hrEmissao, c.vEntrada, c.qtdeParcelas,\n"
                                  "  c.intervalo, p.razaoSocial, p.cpfCnpj, p.rgIe, p.bairro, p.logradouro, p.numero,\n"
                                  "  p.cep, p.complemento, p.tel, p.email, ci.cidade, ci.uf, p.codCidade\n"
                                  "FROM compras c\n"
                                  "LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa\n"
                                  "LEFT JOIN cidades ci ON ci.codCidade = p.codCidade\n"
                                  "WHERE c.idCompra = :id FOR UPDATE"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(idCompra));
    P::Executar(q);
    if (!q.next()) {
        return UCompras_Recusa(QStringLiteral("Pedido de Compra não encontrado."), true,
                               TFocoFinalizacaoCompra::Nenhum);
    }
    if (P::LerTexto(q.value(0)).trimmed().toUpper() == QLatin1String("F")) {
        return UCompras_Recusa(QStringLiteral("O Pedido de Compra %1 já está finalizado.").arg(idCompra), false,
                               TFocoFinalizacaoCompra::Nenhum);
    }
    const qint64 idPessoa = P::LerInteiro(q.value(1));
    const QDate dtEmissao = P::LerData(q.value(2));
    const QTime hrEmissao = P::LerHora(q.value(3));
    const Currency vEntrada = P::LerMoeda(q.value(4));
    const int qtdeParcelas = int(P::LerInteiro(q.value(5)));
    const QString intervalo = P::LerTexto(q.value(6));
    // Reads the supplier's columns by their position in the SELECT above, from the row q stands
    // on. Columns 7 to 19 run from razaoSocial to codCidade: a column inserted before them shifts
    // every index used below, and q must not move until the movement is filled.
    auto pessoa = [&](int i) { return P::LerTexto(q.value(i)); };

    // Checks the down payment and instalment count read under the lock, not values passed in by
    // the window.
    TRespostaFinalizacaoCompra checagem = ValidarFinalizacaoCompra(f, vEntrada, qtdeParcelas);
    if (!checagem.Finalizada) {
        return checagem;
    }
    // The message stays empty here, so this refusal carries only the field to return to.
    if (f.GerarContas && !TControleCaixa::GetInstance(&c)->VerificarCaixa(f.IdCaixa, -1, true)) {
        return UCompras_Recusa(QString(), false, TFocoFinalizacaoCompra::Caixa);
    }

    // The total is summed from the item rows, subtotal plus freight, and not taken from the
    // order's header. Subtotals of 100 and 50 with freights of 10 and 0 give 160.
    QList<UCompras_Item> itens;
    Currency total;
    {
        QSqlQuery qi = P::NovaConsulta(c);
        qi.setNumericalPrecisionPolicy(QSql::HighPrecision);
        P::Preparar(qi, QStringLiteral("SELECT idItem, idProduto, qtde, valUn, valFrete, subTotal FROM itens_compras\n"
                                       "WHERE idCompra = :id ORDER BY idItem, idCompraItem"));
        qi.bindValue(QStringLiteral(":id"), P::Inteiro(idCompra));
        P::Executar(qi);
        while (qi.next()) {
            UCompras_Item it;
            it.idItem = int(P::LerInteiro(qi.value(0)));
            it.idProduto = P::LerInteiro(qi.value(1));
            it.qtde = P::LerMoeda(qi.value(2));
            it.valUn = P::LerMoeda(qi.value(3));
            it.valFrete = P::LerMoeda(qi.value(4));
            it.subTotal = P::LerMoeda(qi.value(5));
            total += it.subTotal + it.valFrete;
            itens << it;
        }
    }
    // A larger down payment would make the remainder negative, and with it the instalments: 120 on
    // a total of 100 leaves -20 to divide.
    if (f.GerarContas && vEntrada > total) {
        return UCompras_Recusa(QStringLiteral("A entrada não pode ser maior que o total do pedido."), false,
                               TFocoFinalizacaoCompra::Entrada);
    }

    // Created before the first use of the datasets and after the unit of work, so it is destroyed
    // first: the shared datasets are released on every way out, before the unit ends.
    UCompras_Devolver devolver(dm);
    qint64 idMov = 0;
    try {
        QSqlQuery u = P::NovaConsulta(c);
        P::Executar(u, QStringLiteral("SELECT UUID()"));
        if (!u.next()) {
            throw Exception(QStringLiteral("O servidor não devolveu um UUID."));
        }
        const QString uuid = P::LerTexto(u.value(0));

        TDataSet &m = *dm.zqMovimentacao;
        // A condition that is never true opens the dataset without loading any stored movement,
        // since it is needed only for the append.
        if (!AddSQLCondition(m, QStringLiteral("(1=2)"))) {
            throw Exception(QStringLiteral("Não foi possível abrir as movimentações."));
        }
        m.Append();
        // Called right after Append and before the assignments, so that the values set below have
        // the last word.
        AplicarPadroesColunas(m, c, QStringLiteral("movimentacao"));
        UCompras_Texto(m, "stMov", QStringLiteral("E"));
        UCompras_Texto(m, "tpNota", QStringLiteral("NFe"));
        UCompras_Texto(m, "modoMov", QStringLiteral("E"));
        m.FieldByName(QStringLiteral("idNatOp"))->SetAsInteger(f.IdNatOp);
        m.FieldByName(QStringLiteral("idPessoa"))->SetAsInt64(idPessoa);
        UCompras_Texto(m, "nomePessoa", pessoa(7));
        UCompras_Texto(m, "cpfCnpj", pessoa(8));
        UCompras_Texto(m, "rgIe", pessoa(9));
        UCompras_Texto(m, "bairro", pessoa(10));
        UCompras_Texto(m, "logradouro", pessoa(11));
        UCompras_Texto(m, "numero", pessoa(12));
        UCompras_Texto(m, "cep", pessoa(13));
        UCompras_Texto(m, "complemento", pessoa(14));
        UCompras_Texto(m, "telefone", pessoa(15));
        UCompras_Texto(m, "emial", pessoa(16));
        UCompras_Texto(m, "cidade", pessoa(17));
        UCompras_Texto(m, "uf", pessoa(18));
        UCompras_Texto(m, "codcidade", pessoa(19));
        m.FieldByName(QStringLiteral("dtMovimentacao"))->SetValue(dtEmissao);
        m.FieldByName(QStringLiteral("dtEmissao"))->SetValue(dtEmissao);
        // An order without a valid time is entered as midnight.
        m.FieldByName(QStringLiteral("hrMovimentacao"))->SetValue(hrEmissao.isValid() ? hrEmissao : QTime(0, 0));
        m.FieldByName(QStringLiteral("hrEmissao"))->SetValue(hrEmissao.isValid() ? hrEmissao : QTime(0, 0));
        m.FieldByName(QStringLiteral("totalBruto"))->SetAsCurrency(total);
        m.FieldByName(QStringLiteral("totalLiquido"))->SetAsCurrency(total);
        m.FieldByName(QStringLiteral("valDesconto"))->SetAsCurrency(Currency());
        m.FieldByName(QStringLiteral("valAcrecimo"))->SetAsCurrency(Currency());
        UCompras_Texto(m, "docProprio", QStringLiteral("S"));
        UCompras_Texto(m, "uuId", uuid);
        // Without a logged operator the field is left as the defaults set it, instead of receiving
        // 0.
        if (!IdOperadorLogado.trimmed().isEmpty()) {
            m.FieldByName(QStringLiteral("idOperador"))->SetAsInteger(IdOperadorLogado.toInt());
        }
        m.Post();
        // The key can be read only after the Post. The items and the payables both refer to it, so
        // a movement without a positive key stops everything.
        idMov = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
        if (idMov <= 0) {
            throw Exception(QStringLiteral("A movimentação não recebeu um código."));
        }

        TDataSet &i = *dm.zqItens;
        i.Open();
        // Each item repeats the order's values unchanged; the stock location is the one chosen for
        // the whole order.
        for (const UCompras_Item &it : itens) {
            i.Append();
            AplicarPadroesColunas(i, c, QStringLiteral("itens"));
            i.FieldByName(QStringLiteral("idMovimentacao"))->SetAsInt64(idMov);
            i.FieldByName(QStringLiteral("idItem"))->SetAsInteger(it.idItem);
            i.FieldByName(QStringLiteral("idProduto"))->SetAsInt64(it.idProduto);
            i.FieldByName(QStringLiteral("qtde"))->SetAsCurrency(it.qtde);
            i.FieldByName(QStringLiteral("valUn"))->SetAsCurrency(it.valUn);
            i.FieldByName(QStringLiteral("valFrete"))->SetAsCurrency(it.valFrete);
            i.FieldByName(QStringLiteral("subTotal"))->SetAsCurrency(it.subTotal);
            i.FieldByName(QStringLiteral("idEstoque"))->SetAsInteger(f.IdEstoque);
            i.Post();
        }
    } catch (const Exception &e) {
        // Raised again with the name of the step in front, so the exception still leaves the
        // function and Confirmar is not reached.
        throw Exception(QStringLiteral("fmdCompras.GerarEntrada") + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("fmdCompras.GerarEntrada") + P::Mensagem(e));
    }

    if (f.GerarContas) {
        try {
            // One object serves all launches: what is set here is common to them, while number,
            // due date, payment type and value are set anew before each Lancar.
            TLancamento lanc(&dm);
            lanc.SetTipo(tcDebito);
            lanc.SetOrigem(toMovimentacao);
            lanc.SetIdOrigem(idMov);
            lanc.SetIdOperador(IdOperadorLogado.toInt());
            lanc.SetIdPessoa(qint32(idPessoa));
            lanc.SetHistorico(QStringLiteral("Pedido de Compra: ") + QString::number(idCompra));
            lanc.SetCodContasCaixa(f.CodContasCaixa);
            lanc.SetIdCaixa(f.IdCaixa);
            lanc.SetDtLancamento(QDateTime::currentDateTime());
            // The down payment counts as one more: 3 instalments with a down payment give 4,
            // numbered 0 to 3.
            lanc.SetQtdeParcelas(qtdeParcelas + (vEntrada > Currency() ? 1 : 0));
            const QDate hoje = f.Hoje.isValid() ? f.Hoje : QDate::currentDate();
            if (vEntrada > Currency()) {
                lanc.SetParcela(0);
                lanc.SetDtVencimento(hoje);
                lanc.SetCodTipoPg(f.CodTipoPgEnt);
                lanc.SetValor(vEntrada);
                lanc.Lancar(scAberto, false);
            }
            const QList<int> intervalos = IntervalosParcelasCompra(intervalo, qtdeParcelas);
            const QList<Currency> valores = ParcelasCompra(total, vEntrada, qtdeParcelas);
            // Each due date starts from the previous one, not from the first day. With 30\30\30
            // from 31 January of a common year the dates are 28 February, 28 March and 28 April: a
            // day lost in a short month does not come back.
            QDate d = hoje;
            for (int k = 1; k <= qtdeParcelas; ++k) {
                d = VencimentoSeguinteCompra(d, intervalos.at(k - 1));
                lanc.SetParcela(k);
                lanc.SetDtVencimento(d);
                lanc.SetCodTipoPg(f.CodTipoPgPar);
                lanc.SetValor(valores.at(k - 1));
                lanc.Lancar(scAberto, false);
            }
        } catch (const std::exception &e) {
            throw Exception(QStringLiteral("Erro ao Gerar Contas.\n") + P::Mensagem(e));
        }
    }

    // Marked last, in the same transaction as the movement and the payables, so a finished status
    // is never committed without them. The header's total is replaced by the sum of the items.
    QSqlQuery s = P::NovaConsulta(c);
    P::Preparar(s, QStringLiteral("UPDATE compras SET status = 'F', vTotal = :total WHERE idCompra = :id"));
    s.bindValue(QStringLiteral(":total"), P::Moeda(total));
    s.bindValue(QStringLiteral(":id"), P::Inteiro(idCompra));
    P::Executar(s);

    unidade.Confirmar();
    TRespostaFinalizacaoCompra r;
    r.Finalizada = true;
    r.IdMovimentacao = idMov;
    return r;
}
