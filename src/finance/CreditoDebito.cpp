#include "finance/CreditoDebito.h"

#include "core/Blo.Diferenca.h"
#include "core/DateHelpers.h"
#include "core/Dto.Diferenca.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/Blo.Conta.h"
#include "finance/Blo.LivroCaixa.h"
#include "finance/Dto.LivroCaixa.h"
#include "finance/UBaixaConta.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// What the settlement refuses when the customer changed under it.
class CreditoDebito_Mudou : public Exception
{
public:
    CreditoDebito_Mudou()
        : Exception(QStringLiteral("Os débitos ou o crédito do cliente mudaram desde que foram carregados (outra "
                                   "estação lançou neste cliente). Nada foi gravado; o cliente será carregado "
                                   "novamente."))
    {
    }
};

Currency CreditoDebito_Dois(Currency v)
{
    return TCalculo::Arredondamento(v, -2);
}

QSqlQuery CreditoDebito_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

QString CreditoDebito_SemMarca(QString historico)
{
    historico.remove(QStringLiteral("[PGCRED]"));
    historico.remove(QStringLiteral("[PgCred]"));
    return historico;
}

QString CreditoDebito_Mensagem(const std::exception &e)
{
    const auto *nossa = dynamic_cast<const Exception *>(&e);
    return nossa ? nossa->message() : QString::fromUtf8(e.what());
}

TRespostaCreditoDebito CreditoDebito_Recusa(const QString &texto, const QString &caption, TFocoCreditoDebito foco)
{
    ShowMessageBox(texto, caption, MsgFlags::Information);
    TRespostaCreditoDebito r;
    r.Foco = foco;
    return r;
}

// Inside the settlement's unit: the customer is locked until the commit, and the open
// receivables and the credit read again must be what the screen loaded.
void CreditoDebito_Conferir(TDM1 &dm, qint32 idPessoa, const TCarregaCreditoDebito &carregado)
{
    TConexao &conexao = *dm.ZConnection;
    QSqlQuery trava = CreditoDebito_Executar(
        conexao, QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = ? FOR UPDATE"), {idPessoa});
    if (!trava.next()) {
        throw Exception(QStringLiteral("O cliente %1 não foi encontrado.").arg(idPessoa));
    }
    QMap<qint64, Currency> agora;
    QSqlQuery q = CreditoDebito_Executar(conexao,
                                         QStringLiteral("SELECT idConta, valor FROM contas WHERE tipo = 'C' AND "
                                                        "`status` = 'A' AND idPessoa = ? ORDER BY idConta FOR UPDATE"),
                                         {idPessoa});
    while (q.next()) {
        agora.insert(q.value(0).toLongLong(), Currency::fromSql(q.value(1).toString()));
    }
    QMap<qint64, Currency> lidas;
    for (const TContaCreditoDebito &c : carregado.Contas) {
        lidas.insert(c.IdConta, c.Valor);
    }
    TDiferencaBlo diferenca(dm.ZConnection);
    if (agora != lidas || diferenca.GetSaldo(idPessoa) != carregado.Credito) {
        throw CreditoDebito_Mudou();
    }
}

// One write-off through the shared write-off object; `historico` without the credit marks.
void CreditoDebito_Baixar(TBaixa &baixa, qint64 idConta, const QString &historico, const QString &codContasCaixa,
                          Currency desconto, Currency multa, Currency juros, Currency valor, const QDate &dtResto,
                          bool credito)
{
    baixa.IdConta = idConta;
    baixa.Historico = historico;
    if (!codContasCaixa.isEmpty()) {
        baixa.CodContasCaixa = codContasCaixa;
    }
    baixa.ValDesconto = desconto;
    baixa.ValMulta = multa;
    baixa.ValJuros = juros;
    baixa.ValBaixa = CreditoDebito_Dois(valor);
    baixa.ConferirSaldo = credito;
    // The write-off keeps the due date it computed for a remainder: each row starts afresh.
    baixa.DtVencimento = dtResto;
    if (!baixa.Baixar(true, true, credito) || baixa.ContaJaBaixada()) {
        throw CreditoDebito_Mudou();
    }
}

} // namespace

TCarregaCreditoDebito TCreditoDebito::CarregarContas(TDM1 &dm, TBaixa &baixa, qint32 idPessoa)
{
    TCarregaCreditoDebito r;
    TContaBlo blo(dm.ZConnection);
    const TReturnObjLst<TContaDto> lidas = blo.GetDebitosEmAberto(idPessoa);
    if (lidas.HasError) {
        throw Exception(lidas.Mensage);
    }
    for (qsizetype i = 0; lidas.Value && i < lidas.Value->Count(); ++i) {
        const TContaDto *d = lidas.Value->Items(i);
        TContaBaixa conta;
        conta.IdConta = d->IdConta.Value();
        conta.Tipo = QStringLiteral("C");
        conta.DtVencimento = d->DtVencimento.Value();
        conta.Valor = d->Valor.Value();
        TBaixaConta::Preparar(*dm.ZConnection, baixa, conta);
        TContaCreditoDebito c;
        c.IdConta = conta.IdConta;
        c.DtVencimento = conta.DtVencimento;
        c.Valor = conta.Valor;
        c.Historico = d->Historico.Value();
        c.CodContasCaixa = d->CodContasCaixa.Value();
        c.vDesconto = baixa.GetDesconto();
        c.vMulta = baixa.GetMulta();
        c.vJuros = baixa.GetJuros();
        r.Contas << c;
    }
    TDiferencaBlo diferenca(dm.ZConnection);
    r.Credito = diferenca.GetSaldo(idPessoa);
    return r;
}

TTotaisCreditoDebito TCreditoDebito::Totalizar(const QList<TContaCreditoDebito> &contas)
{
    TTotaisCreditoDebito t;
    for (const TContaCreditoDebito &c : contas) {
        t.Debito += c.vPagar();
        t.Desconto += c.vDesconto;
        t.Multa += c.vMulta;
        t.Juros += c.vJuros;
    }
    t.Debito = CreditoDebito_Dois(t.Debito);
    t.Desconto = CreditoDebito_Dois(t.Desconto);
    t.Multa = CreditoDebito_Dois(t.Multa);
    t.Juros = CreditoDebito_Dois(t.Juros);
    return t;
}

bool TCreditoDebito::Ratear(QList<TContaCreditoDebito> &contas, TRateioCreditoDebito qual, Currency total,
                            QString *erro)
{
    if (total < Currency()) {
        const QString texto = qual == TRateioCreditoDebito::Desconto ? QStringLiteral("Desconto")
                              : qual == TRateioCreditoDebito::Multa  ? QStringLiteral("da Multa")
                                                                     : QStringLiteral("do Juro");
        const QString msg = qual == TRateioCreditoDebito::Desconto
                                ? QStringLiteral("O valor do Desconto deve ser maior ou igual a zero.")
                                : QStringLiteral("O valor %1 deve ser maior ou igual a zero.").arg(texto);
        if (erro) {
            *erro = msg;
        }
        return false;
    }
    if (contas.isEmpty()) {
        return true;
    }
    auto campo = [qual](TContaCreditoDebito &c) -> Currency & {
        return qual == TRateioCreditoDebito::Desconto ? c.vDesconto
               : qual == TRateioCreditoDebito::Multa  ? c.vMulta
                                                      : c.vJuros;
    };
    auto base = [qual](const TContaCreditoDebito &c) {
        return qual == TRateioCreditoDebito::Desconto ? c.Valor + c.vMulta + c.vJuros : c.Valor - c.vDesconto;
    };
    Currency soma;
    for (const TContaCreditoDebito &c : contas) {
        soma += base(c);
    }
    // Every row starts at 0, also those after an early stop, so only the shares given count.
    for (TContaCreditoDebito &c : contas) {
        campo(c) = Currency();
    }
    if (soma <= Currency()) {
        campo(contas.first()) = total;
        return true;
    }
    const Currency razao = total / soma;
    Currency dados;
    qsizetype maior = 0;
    for (qsizetype i = 0; i < contas.size(); ++i) {
        if (dados > total) {
            break;
        }
        const Currency parte = TCalculo::ArredondamentoProduto(razao, base(contas[i]), -2);
        campo(contas[i]) = parte;
        dados += parte;
        if (base(contas[i]) > base(contas[maior])) {
            maior = i;
        }
    }
    Currency diferenca = total - dados;
    if (diferenca > Currency()) {
        campo(contas[maior]) += diferenca;
    } else if (diferenca < Currency()) {
        // Too much was given through rounding: taken back first from the largest-base row, then
        // from the other rows in order, never below 0, so the shares add up to the total exactly.
        QList<qsizetype> ordem{maior};
        for (qsizetype i = 0; i < contas.size(); ++i) {
            if (i != maior) {
                ordem << i;
            }
        }
        for (qsizetype i : ordem) {
            Currency &v = campo(contas[i]);
            const Currency tirar = std::min(v, -diferenca);
            v -= tirar;
            diferenca += tirar;
            if (diferenca == Currency()) {
                break;
            }
        }
    }
    return true;
}

QString TCreditoDebito::HistoricoCredito(Currency valor)
{
    return QStringLiteral("Crédito valor: R$") + CreditoDebito_Dois(valor).toBrazilian(2, false);
}

TRespostaCreditoDebito TCreditoDebito::Lancar(TDM1 &dm, TBaixa &baixa, const TPedidoCreditoDebito &pedido,
                                              const TCarregaCreditoDebito &carregado, const QString &caption)
{
    TConexao &conexao = *dm.ZConnection;
    bool numero = false;
    const int idCaixa = pedido.Caixa.trimmed().toInt(&numero);
    if (!numero) {
        return CreditoDebito_Recusa(QStringLiteral("Selecione um caixa"), caption, TFocoCreditoDebito::Caixa);
    }
    if (!TControleCaixa::GetInstance(&conexao)->VerificarCaixa(idCaixa, -1, true)) {
        return {};
    }
    if (ShowMessageBox(QStringLiteral("Deseja realizar o pagamento?"), caption, MsgFlags::Question) != MsgResult::Yes) {
        return {};
    }
    if (pedido.IdPessoa <= 0) {
        return CreditoDebito_Recusa(QStringLiteral("Selecione um cliente"), caption, TFocoCreditoDebito::Cliente);
    }
    if (!pedido.ContaEscolhida || (pedido.CodContasCaixa.isEmpty() && carregado.Contas.isEmpty())) {
        return CreditoDebito_Recusa(QStringLiteral("Selecione um plano de contas do caixa"), caption,
                                    TFocoCreditoDebito::ContaCaixa);
    }
    if (pedido.CodTipoPg.isEmpty()) {
        return CreditoDebito_Recusa(QStringLiteral("Selecione uma forma de pagamento"), caption,
                                    TFocoCreditoDebito::FormaPgto);
    }
    const Currency valor = CreditoDebito_Dois(pedido.Valor);
    Currency disponivel = valor + carregado.Credito;
    if (disponivel <= Currency()) {
        return CreditoDebito_Recusa(QStringLiteral("Informe o valor pago"), caption, TFocoCreditoDebito::Valor);
    }

    TRespostaCreditoDebito r;
    TUnidadeTrabalho unidade(conexao);
    // The register again, locked inside this unit and after the question: another workstation
    // may have closed it meanwhile.
    const QString recusa = TControleCaixa::GetInstance(&conexao)->RecusaCaixaTravado(idCaixa);
    if (!recusa.isEmpty()) {
        unidade.Desfazer();
        TControleCaixa::MostrarRecusaCaixa(recusa);
        return r;
    }
    try {
        SetCfgCode(conexao, Cfg::frmCreditoDebito_cbCaixa, QString::number(idCaixa));
        SetCfgCode(conexao, Cfg::frmCreditoDebito_cbContaCaixa, pedido.CodContasCaixa);
        SetCfgCode(conexao, Cfg::frmCreditoDebito_cbFormaPgto, pedido.CodTipoPg);

        CreditoDebito_Conferir(dm, pedido.IdPessoa, carregado);

        baixa.Clear();
        baixa.IdOperador = IdOperadorLogado.toInt();
        baixa.IdCaixa = idCaixa;
        baixa.CodContasCaixa = pedido.CodContasCaixa;
        baixa.CodTipoPg = pedido.CodTipoPg;
        baixa.DtBaixa = QDateTime::currentDateTime();
        const bool padrao = pedido.CodContasCaixa.isEmpty();

        const Currency credito = carregado.Credito;
        Currency usado;
        for (const TContaCreditoDebito &c : carregado.Contas) {
            // Rounded once, so the write-off never leaves a remainder of a fraction of a cent.
            const Currency desconto = CreditoDebito_Dois(c.vDesconto);
            const Currency multa = CreditoDebito_Dois(c.vMulta);
            const Currency juros = CreditoDebito_Dois(c.vJuros);
            Currency devido = c.Valor - desconto + multa + juros;
            Currency pago = disponivel >= devido ? devido : disponivel;
            const bool doCredito = usado < credito;
            if (doCredito) {
                if (usado + pago > credito) {
                    pago = credito - usado;
                }
                usado += pago;
            }
            const QString historico = CreditoDebito_SemMarca(c.Historico);
            const QString conta = padrao ? c.CodContasCaixa : QString();
            CreditoDebito_Baixar(baixa, c.IdConta, historico, conta, desconto, multa, juros, pago, pedido.DtResto,
                                 doCredito);
            disponivel -= pago;
            if (disponivel == Currency()) {
                break;
            }
            if (doCredito && pago < devido) {
                // The remainder the credit left is settled at once with the money.
                devido -= pago;
                pago = disponivel >= devido ? devido : disponivel;
                CreditoDebito_Baixar(baixa, baixa.GetIdContaResto(),
                                     QStringLiteral("RST:%1 %2").arg(c.IdConta).arg(historico), conta, Currency(),
                                     Currency(), Currency(), pago, pedido.DtResto, false);
                disponivel -= pago;
                if (disponivel == Currency()) {
                    break;
                }
            }
        }

        const Currency sobra = disponivel - (credito - usado);
        if (sobra > Currency()) {
            TDiferencaDto linha;
            linha.IdPessoa.SetValue(pedido.IdPessoa);
            linha.DtBase.SetValue(QDate::currentDate());
            linha.Tipo.SetValue(QStringLiteral("C"));
            linha.VValor.SetValue(sobra);
            TDiferencaBlo diferencas(dm.ZConnection);
            diferencas.SetDto(&linha);
            const TReturnBoolean credGravado = diferencas.Insert();
            if (credGravado.HasError) {
                throw Exception(credGravado.Mensage);
            }
            const QDateTime agora = QDateTime::currentDateTime();
            TLivroCaixaDto livro;
            livro.DtLancamento.SetValue(agora);
            livro.DtCadastro.SetValue(agora);
            livro.Tipo.SetValue(QStringLiteral("C"));
            livro.Valor.SetValue(sobra);
            livro.Historico.SetValue(HistoricoCredito(sobra));
            livro.CodContasCaixa.SetValue(padrao ? carregado.Contas.last().CodContasCaixa : pedido.CodContasCaixa);
            livro.Caixa.SetValue(IdOperadorLogado.toInt());
            livro.IdCaixa.SetValue(idCaixa);
            livro.DocGerador.SetValue(QString());
            livro.CodTipoPg.SetValue(pedido.CodTipoPg);
            livro.Leitura.SetValue(Currency());
            TLivroCaixaBlo livros(dm.ZConnection);
            livros.SetDto(&livro);
            const TReturnBoolean livroGravado = livros.Insert();
            if (livroGravado.HasError) {
                throw Exception(livroGravado.Mensage);
            }
        }
        unidade.Confirmar();
        r.Fim = TFimCreditoDebito::Lancado;
    } catch (const CreditoDebito_Mudou &e) {
        unidade.Desfazer();
        ShowMessageBox(e.message(), caption, MsgFlags::Warning);
        r.Fim = TFimCreditoDebito::Recarregar;
    } catch (const std::exception &e) {
        unidade.Desfazer();
        ShowMessageBox(CreditoDebito_Mensagem(e), caption, MsgFlags::Error);
        r.Fim = TFimCreditoDebito::Falhou;
    }
    return r;
}
