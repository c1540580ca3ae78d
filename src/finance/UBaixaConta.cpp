/*
 * Settles an account or reverses a settlement for a dialog, showing the questions and refusals
 * itself. Carregar reads an open account, Preparar fills a TBaixa from it, and Baixar completes
 * that same TBaixa with the request's values and runs it, so Preparar must come first. Baixar and
 * Estornar both check the input, then the cash register, ask the operator, check the register
 * again under lock and work inside a TUnidadeTrabalho confirmed only on success. The answer tells
 * the dialog how it ended and, after a refused input, which field to focus.
 */
#include "finance/UBaixaConta.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

TRespostaBaixa UBaixaConta_Recusa(const QString &texto, const QString &caption, int flags, TFocoBaixa foco)
{
    // The message is shown before returning, and Fim keeps its default, so the caller sees only
    // where to put the focus.
    ShowMessageBox(texto, caption, flags);
    TRespostaBaixa r;
    r.Foco = foco;
    return r;
}

QString UBaixaConta_Mensagem(const std::exception &e)
{
    // Exception carries its text as a QString; other standard exceptions offer only what(), read
    // as UTF-8.
    const auto *nossa = dynamic_cast<const Exception *>(&e);
    return nossa ? nossa->message() : QString::fromUtf8(e.what());
}

void UBaixaConta_Desfazer(TUnidadeTrabalho &unidade)
{
    try {
        unidade.Desfazer();
    } catch (const std::exception &) {
        // The failure that matters is the first one.
    }
}

Currency UBaixaConta_Percentual(TConexao &conexao, const Cfg::TConfigEntry &entrada)
{
    // A setting that is not a number counts as 0, so it adds no charge and does not block the
    // settlement; other errors, such as a failed read, still reach the caller.
    try {
        return CfgDecimal(conexao, entrada);
    } catch (const EConvertError &) {
        return Currency();
    }
}

int UBaixaConta_Inteiro(TConexao &conexao, const Cfg::TConfigEntry &entrada)
{
    // The same rule as for the percentages: text that is no whole number counts as 0 days.
    try {
        return CfgInt(conexao, entrada);
    } catch (const EConvertError &) {
        return 0;
    }
}

// The chosen day at the current time of day.
QDateTime UBaixaConta_Momento(const QDate &dia)
{
    // Rebuilt from hour, minute and second to drop the milliseconds.
    const QTime agora = QTime::currentTime();
    return QDateTime(dia, QTime(agora.hour(), agora.minute(), agora.second()));
}

bool UBaixaConta_OperadorLogado(const QString &caption)
{
    if (IdOperadorLogado.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), caption, MsgFlags::Error);
        return false;
    }
    return true;
}

} // namespace

QStringList TBaixaConta::CaixasDoOperador()
{
    QStringList caixas = GetListaCaixas(IdOperadorLogado);
    // The first entry is dropped only when others follow: three entries leave the last two, a
    // single one stays. The result is therefore empty only when GetListaCaixas returned nothing,
    // which MensagemSemCaixa relies on.
    if (caixas.size() > 1) {
        caixas.removeFirst();
    }
    return caixas;
}

QString TBaixaConta::MensagemSemCaixa()
{
    // Separates an operator with no register at all, who needs access granted, from one who merely
    // has not chosen; without a logged operator the plain text is used.
    if (!IdOperadorLogado.isEmpty() && CaixasDoOperador().isEmpty()) {
        return QStringLiteral("Nenhum caixa está liberado para este operador. Libere um em: Financeiro >> Base >> "
                              "Caixas, escolha o caixa, menu \"Acesso ao caixa\", marque o operador e clique em "
                              "Salvar.");
    }
    return QStringLiteral("Selecione um caixa.");
}

void TBaixaConta::AtualizarContas(TDM1 &dm)
{
    // A closed dataset is left closed; only an open list is read again.
    if (dm.zqContas && dm.zqContas->Active()) {
        dm.zqContas->Refresh();
    }
}

QString TBaixaConta::HistoricoExibido(const QString &historico)
{
    QString h = historico;
    // Works on a copy, so the stored history keeps the tag. Every occurrence goes, but only in
    // this exact upper-case spelling.
    h.remove(QStringLiteral("[PGCRED]"), Qt::CaseSensitive);
    return h;
}

std::optional<TContaBaixa> TBaixaConta::Carregar(TConexao &conexao, const QString &idConta, const QString &caption)
{
    const QString texto = idConta.trimmed();
    if (texto.isEmpty()) {
        ShowMessageBox(QStringLiteral("Por favor informe o número da conta"), caption, MsgFlags::Information);
        return std::nullopt;
    }
    bool ok = false;
    // The whole text has to be a number: "12a" is refused here, before any query.
    const qint64 id = texto.toLongLong(&ok);
    if (!ok) {
        ShowMessageBox(QStringLiteral("\"%1\" não é um número de conta válido.").arg(texto), caption,
                       MsgFlags::Error);
        return std::nullopt;
    }
    // Read without a lock, so the account may change while the dialog is open; Baixar looks for
    // that case again after its own attempt.
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT c.*, p.razaoSocial AS nome FROM contas c "
                             "LEFT JOIN pessoas p ON (p.idPessoa = c.idPessoa) WHERE c.idConta = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TfrmBaixa.ShowModal\r") + q.lastError().text());
    }
    int linhas = 0;
    TContaBaixa c;
    while (q.next()) {
        ++linhas;
        c.IdConta = q.value(QStringLiteral("idConta")).toLongLong();
        c.Nome = q.value(QStringLiteral("nome")).toString();
        // Type and status are upper-cased so that the comparisons with "C" and "A" here and in
        // Preparar also hold for lower-case values.
        c.Tipo = q.value(QStringLiteral("tipo")).toString().toUpper();
        c.Status = q.value(QStringLiteral("status")).toString().toUpper();
        c.Historico = q.value(QStringLiteral("historico")).toString();
        c.CodContasCaixa = q.value(QStringLiteral("codContasCaixa")).toString();
        c.CodTipoPg = q.value(QStringLiteral("codTipoPg")).toString();
        c.Parcela = q.value(QStringLiteral("parcela")).toInt();
        c.QtdeParcelas = q.value(QStringLiteral("qtdeParcelas")).toInt();
        c.DtVencimento = q.value(QStringLiteral("dtVencimento")).toDate();
        const QVariant v = q.value(QStringLiteral("valor"));
        // A NULL amount becomes 0, which Currency::fromSql is not asked to parse.
        c.Valor = v.isNull() ? Currency() : Currency::fromSql(v.toString());
    }
    // No row at all ends here, before the status of an unfilled TContaBaixa is looked at.
    if (linhas != 1) {
        ShowMessageBox(QStringLiteral("O número informado não foi encontrado."), caption, MsgFlags::Information);
        return std::nullopt;
    }
    if (c.Status != QLatin1String("A")) {
        ShowMessageBox(QStringLiteral("Esta conta não está em Aberto!"), caption, MsgFlags::Warning);
        return std::nullopt;
    }
    return c;
}

void TBaixaConta::Preparar(TConexao &conexao, TBaixa &baixa, const TContaBaixa &conta)
{
    // Clear has to come first: it removes what an earlier account left, and every assignment below
    // would be lost if it ran later.
    baixa.Clear();
    baixa.IdOperador = IdOperadorLogado.toInt();
    baixa.IdConta = conta.IdConta;
    // Fine, interest and discount settings apply to receivables only; for other types these fields
    // stay as Clear left them. The day counts are narrowed to qint16, so the settings must not
    // exceed 32767.
    if (conta.Tipo == QLatin1String("C")) {
        baixa.DesconciderarDias = qint16(UBaixaConta_Inteiro(conexao, Cfg::contas_DiasAtrazo));
        baixa.PerMulta = UBaixaConta_Percentual(conexao, Cfg::contas_multa);
        baixa.PerJuros = UBaixaConta_Percentual(conexao, Cfg::contas_juros);
        baixa.DiasDesconto = qint16(UBaixaConta_Inteiro(conexao, Cfg::contas_DiasAntecipado));
        baixa.PerDesconto = UBaixaConta_Percentual(conexao, Cfg::contas_desconto);
    }
    // A starting value: Baixar replaces it with the payment date of the request.
    baixa.DtBaixa = UBaixaConta_Momento(QDate::currentDate());
    baixa.DtVencimento = conta.DtVencimento;
    baixa.Valor = conta.Valor;
}

QString TBaixaConta::PercentualExibido(TConexao &conexao, TPercentual qual)
{
    const Cfg::TConfigEntry &e = qual == TPercentual::Multa  ? Cfg::contas_multa
                                 : qual == TPercentual::Juros ? Cfg::contas_juros
                                                              : Cfg::contas_desconto;
    // Read as text, not as a number, so a blank setting can be given the same look as a zero
    // percentage.
    const QString t = CfgText(conexao, e, CfgPadrao2).trimmed();
    return t.isEmpty() ? QStringLiteral("0,00") : t;
}

TDiasBaixa TBaixaConta::Dias(const QDate &vencimento, const QDate &pagamento)
{
    // Positive when the payment comes before the due date: due on the 10th and paid on the 7th
    // gives 3 days early, paid on the 15th gives -5 and so 5 days late. Payment on the due date
    // counts as 0 days late.
    const qint64 d = pagamento.daysTo(vencimento);
    TDiasBaixa r;
    if (d > 0) {
        r.Rotulo = QStringLiteral("Antec. (Dias)");
        r.Dias = int(d);
    } else {
        r.Rotulo = QStringLiteral("Atraso (Dias)");
        r.Dias = int(-d);
    }
    return r;
}

TCalculoBaixa TBaixaConta::Recalcular(Currency valor, Currency desconto, Currency multa, Currency juros,
                                      Currency valPago)
{
    TCalculoBaixa c;
    // For 100.00 with a discount of 5.00, a fine of 2.00 and interest of 1.00, ValPagar is 98.00.
    // Paying 100.00 gives a Troco of 2.00; paying 90.00 gives -8.00, the part still missing.
    c.ValPagar = valor - desconto + multa + juros;
    c.Troco = valPago - c.ValPagar;
    return c;
}

TRespostaBaixa TBaixaConta::Baixar(TDM1 &dm, TBaixa &baixa, const TPedidoBaixa &pedido, const QString &caption)
{
    // The checks run from the operator through the fields to the register, and the first that
    // fails ends the call, so the user gets one message at a time and nothing has been written
    // yet.
    if (!UBaixaConta_OperadorLogado(caption)) {
        return {};
    }
    if (pedido.CodTipoPg.isEmpty()) {
        return UBaixaConta_Recusa(QStringLiteral("Selecione um tipo de pagamento."), caption,
                                  MsgFlags::Information, TFocoBaixa::TipoPg);
    }
    if (pedido.CodContasCaixa.isEmpty()) {
        return UBaixaConta_Recusa(QStringLiteral("Selecione uma conta do caixa."), caption, MsgFlags::Information,
                                  TFocoBaixa::ContaCaixa);
    }
    if (pedido.ValPago <= Currency()) {
        return UBaixaConta_Recusa(QStringLiteral("Conta não pode ser Baixa com valor Zero!"), caption,
                                  MsgFlags::Error, TFocoBaixa::ValPago);
    }
    if (pedido.IdCaixa <= 0) {
        return UBaixaConta_Recusa(MensagemSemCaixa(), caption, MsgFlags::Information, TFocoBaixa::Caixa);
    }
    TConexao &conexao = *dm.ZConnection;
    if (!TControleCaixa::GetInstance(&conexao)->VerificarCaixa(pedido.IdCaixa, -1, true)) {
        return {};
    }
    // The write-off's own unit, open while the question waits: another screen saving meanwhile
    // neither commits it nor undoes it, and its failure undoes only what it wrote.
    TUnidadeTrabalho unidade(conexao);
    if (ShowMessageBox(QStringLiteral("Deseja dar BAIXA nessa conta?"), caption, MsgFlags::Question) !=
        MsgResult::Yes) {
        return {};
    }
    // The register again, locked inside this unit and after the question.
    const QString recusa = TControleCaixa::GetInstance(&conexao)->RecusaCaixaTravado(pedido.IdCaixa);
    if (!recusa.isEmpty()) {
        // Undone before the message appears, so the unit and its locks are not held while the user
        // reads it.
        UBaixaConta_Desfazer(unidade);
        TControleCaixa::MostrarRecusaCaixa(recusa);
        return {};
    }
    // Computed again from the request's own amounts, so the settled value does not depend on a
    // total the dialog calculated earlier.
    const TCalculoBaixa calculo =
        Recalcular(pedido.Valor, pedido.Desconto, pedido.Multa, pedido.Juros, pedido.ValPago);
    // Only the user's choices are set here. The account, operator, due date and original value
    // must already be in `baixa` from Preparar.
    baixa.CodContasCaixa = pedido.CodContasCaixa;
    baixa.CodTipoPg = pedido.CodTipoPg;
    baixa.IdCaixa = pedido.IdCaixa;
    baixa.DtBaixa = UBaixaConta_Momento(pedido.DtPago);
    baixa.ValDesconto = pedido.Desconto;
    baixa.ValMulta = pedido.Multa;
    baixa.ValJuros = pedido.Juros;
    baixa.ValBaixa = calculo.ValorBaixado(pedido.ValPago);
    baixa.Historico = pedido.Historico;
    baixa.ConferirSaldo = pedido.PagoSaldo;
    try {
        // A plain false is turned into an exception so that it takes the same path as other
        // failures: undo, then report.
        if (!baixa.Baixar(true, false, pedido.PagoSaldo)) {
            throw Exception(QStringLiteral("A conta não pode ser baixada"));
        }
        // Tested although Baixar returned true, and before Confirmar, because this outcome must
        // not be committed.
        if (baixa.ContaJaBaixada()) {
            // Settled by another workstation since the dialog read it: nothing of ours to keep.
            UBaixaConta_Desfazer(unidade);
            ShowMessageBox(QStringLiteral("Esta conta já foi baixada em outra estação. Nada foi gravado; a lista "
                                          "de contas será atualizada."),
                           caption, MsgFlags::Warning);
            TRespostaBaixa r;
            r.Fim = TFimBaixa::JaBaixada;
            return r;
        }
        // Inside the try, so a failure while confirming is undone and reported too.
        unidade.Confirmar();
    } catch (const std::exception &e) {
        UBaixaConta_Desfazer(unidade);
        // The error goes on to the caller, unlike in Estornar, which shows it and returns.
        throw Exception(QStringLiteral("TfrmBaixa.BtnOkClick\r") + UBaixaConta_Mensagem(e));
    }
    TRespostaBaixa r;
    r.Fim = TFimBaixa::Baixada;
    return r;
}

TRespostaBaixa TBaixaConta::Estornar(TDM1 &dm, const TPedidoEstorno &pedido, const QString &caption)
{
    if (!UBaixaConta_OperadorLogado(caption)) {
        return {};
    }
    if (pedido.CodContasCaixa.isEmpty()) {
        return UBaixaConta_Recusa(QStringLiteral("Selecione um plano de contas do caixa."), caption,
                                  MsgFlags::Information, TFocoBaixa::ContaCaixa);
    }
    if (pedido.IdCaixa <= 0) {
        return UBaixaConta_Recusa(MensagemSemCaixa(), caption, MsgFlags::Information, TFocoBaixa::Caixa);
    }
    // Trimmed before counting, so padding does not help: "erro" with eight spaces around it is 4
    // characters and is refused.
    const QString motivo = pedido.Motivo.trimmed();
    if (motivo.size() < 10) {
        return UBaixaConta_Recusa(QStringLiteral("O motivo do estorno deve conter no minimo 10 caracteres"), caption,
                                  MsgFlags::Information, TFocoBaixa::Motivo);
    }
    TConexao &conexao = *dm.ZConnection;
    if (!TControleCaixa::GetInstance(&conexao)->VerificarCaixa(pedido.IdCaixa, -1, true)) {
        return {};
    }
    if (ShowMessageBox(QStringLiteral("Deseja dar ESTORNAR nessa conta?"), caption, MsgFlags::Question) !=
        MsgResult::Yes) {
        return {};
    }
    TRespostaBaixa r;
    // Set in advance for every outcome once the reversal is attempted: success, a false result and
    // an exception all return Fecha. It therefore does not tell the caller that the account was
    // reversed.
    r.Fim = TFimBaixa::Fecha;
    // Opened only after the question has been answered, so no transaction of this job waits on the
    // user.
    TUnidadeTrabalho unidade(conexao);
    // The earlier check came before the question, and the register may have changed while it was
    // on screen; this one holds it locked until the unit ends.
    const QString recusa = TControleCaixa::GetInstance(&conexao)->RecusaCaixaTravado(pedido.IdCaixa);
    if (!recusa.isEmpty()) {
        UBaixaConta_Desfazer(unidade);
        TControleCaixa::MostrarRecusaCaixa(recusa);
        return {};
    }
    try {
        TEstorno estorno(&dm);
        estorno.DtEstorno = UBaixaConta_Momento(QDate::currentDate());
        estorno.IdConta = pedido.IdConta;
        estorno.IdOperador = IdOperadorLogado.toInt();
        estorno.IdCaixa = pedido.IdCaixa;
        estorno.CodContasCaixa = pedido.CodContasCaixa;
        // The engine keeps the first 50 characters (the column's size): a long reason never fails.
        estorno.Motivo = motivo;
        if (estorno.Estornar()) {
            unidade.Confirmar();
        } else {
            // A false result is undone without a message from here; only exceptions are shown
            // below.
            UBaixaConta_Desfazer(unidade);
        }
    } catch (const std::exception &e) {
        // The undo comes before the message box, which would otherwise keep the locks until the
        // user closes it.
        UBaixaConta_Desfazer(unidade);
        ShowMessageBox(UBaixaConta_Mensagem(e), caption, MsgFlags::Error);
    }
    return r;
}
