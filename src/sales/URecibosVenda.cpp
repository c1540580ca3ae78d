#include "sales/URecibosVenda.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/uDtoFormaPgto.h"
#include "core/ufrmStatus.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "devices/UTEF.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int URecibosVenda_Largura = 48;

TRelogioRecibos &URecibosVenda_Relogio()
{
    static TRelogioRecibos relogio;
    return relogio;
}

TPerguntaReimprimir &URecibosVenda_Pergunta()
{
    static TPerguntaReimprimir pergunta;
    return pergunta;
}

QDateTime URecibosVenda_Agora()
{
    const auto &r = URecibosVenda_Relogio();
    return r.Agora ? r.Agora() : QDateTime::currentDateTime();
}

void URecibosVenda_Esperar(int ms)
{
    const auto &r = URecibosVenda_Relogio();
    if (r.Esperar) {
        r.Esperar(ms);
    } else {
        QThread::msleep(ulong(ms));
    }
}

QString URecibosVenda_R(const QString &texto, int n)
{
    return PadLeft(texto, QStringLiteral(" "), n);
}

QString URecibosVenda_Z(qint64 numero, int n)
{
    return PadLeft(QString::number(numero), QStringLiteral("0"), n);
}

QString URecibosVenda_Fixo(Currency valor, int decimais = 2)
{
    return CurrencyToTextF(valor, ffFixed, decimais);
}

QString URecibosVenda_Moeda(Currency valor)
{
    return CurrencyToTextF(valor, ffCurrency, 2);
}

QString URecibosVenda_DataHora(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QStringList URecibosVenda_Pedacos(const QString &texto, int n)
{
    QStringList out;
    for (qsizetype i = 0; i < texto.size(); i += n) {
        out << texto.mid(i, n);
    }
    return out;
}

// "dd de Mês de yyyy".
QString URecibosVenda_DataExtensa(const QDate &d)
{
    return d.toString(QStringLiteral("dd")) + QStringLiteral(" de ") + MonthName(d.month()) + QStringLiteral(" de ") +
           QString::number(d.year());
}

// The printer of the workstation, or none when the settings file names none (or an unknown one).
std::unique_ptr<AMiniImpressora> URecibosVenda_Impressora()
{
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        return nullptr;
    }
    return TMiniImpressoraFactory::GetAMiniImpressora();
}

void URecibosVenda_Enviar(AMiniImpressora &imp)
{
    if (!imp.Imprimir(true)) {
        throw Exception(QStringLiteral("A impressora não imprimiu."));
    }
}

// A postal code as it is written, "00000-000" (the records keep its digits or the form typed);
// anything that is not eight digits goes as it came.
QString URecibosVenda_Cep(const QString &cep)
{
    const QString digitos = OnlyDigits(cep);
    if (digitos.size() == 8) {
        return digitos.left(5) + QLatin1Char('-') + digitos.mid(5);
    }
    return cep.trimmed();
}

} // namespace

TRelogioRecibos SetRelogioRecibos(TRelogioRecibos relogio)
{
    return std::exchange(URecibosVenda_Relogio(), std::move(relogio));
}

TPerguntaReimprimir SetPerguntaReimprimir(TPerguntaReimprimir pergunta)
{
    return std::exchange(URecibosVenda_Pergunta(), std::move(pergunta));
}

QStringList QuebrarRecibo(const QString &texto, int largura, int recuo)
{
    QStringList out;
    out << texto.left(largura);
    const int resto = std::max(1, largura - recuo);
    for (qsizetype i = largura; i < texto.size(); i += resto) {
        out << QString(recuo, QLatin1Char(' ')) + texto.mid(i, resto);
    }
    return out;
}

TRecibosVenda::TRecibosVenda(TVenda &venda, ATEF *tef) : fVenda(venda), fTef(tef) {}

void TRecibosVenda::MontarRecibo(AMiniImpressora &imp) const
{
    const TVendaDto *v = fVenda.GetDados();
    if (!v) {
        throw Exception(QStringLiteral("Selecione uma venda."));
    }
    TFonteMiniImpressora titulo;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    titulo.Negrito = true;
    TFonteMiniImpressora cabecalho;
    cabecalho.Alinhamento = TAlinhamento::Centralizado;
    cabecalho.Negrito = true;

    const auto texto = [&imp](const QString &t, const TFonteMiniImpressora *f = nullptr) { imp.AddTexto(t, f); };
    const auto linhas = [&texto](const QStringList &ls) {
        for (const QString &l : ls) {
            texto(l);
        }
    };
    const QString cerquilhas(URecibosVenda_Largura, QLatin1Char('#'));
    const QString naoFiscal = QStringLiteral("Não é Válido como cupom fiscal");

    imp.AddImagem();
    texto(RemoveSpecialChars(RemoveAccents(Empresa.RazaoSocial), false));
    const QString cnpj = QStringLiteral("CNPJ: ") + RemoveSpecialChars(Empresa.CNPJ, false);
    texto(cnpj + URecibosVenda_R(QStringLiteral("FONE: ") + Empresa.Tel, URecibosVenda_Largura - int(cnpj.size())));
    texto(QStringLiteral(" "));
    texto(cerquilhas);
    texto(fVenda.PagamentoParcial ? QStringLiteral("PAGAMENTO PARCIAL") : QStringLiteral("PEDIDO"), &titulo);
    texto(cerquilhas);
    texto(PadRight(QStringLiteral("venda: ") + URecibosVenda_Z(v->IdVenda, 7), QStringLiteral(" "), 14) +
          URecibosVenda_R(URecibosVenda_DataHora(QDateTime(v->DtVenda, v->HrVenda)), 34));
    texto(naoFiscal);
    texto(QString());
    if (v->Vendedor && v->Vendedor->Idpessoa() > 0) {
        linhas(QuebrarRecibo(QStringLiteral("VENDEDOR: ") + v->Vendedor->Razaosocial, URecibosVenda_Largura, 10));
        texto(QStringLiteral(" "));
    }
    if (v->Cliente && !v->Cliente->Razaosocial.trimmed().isEmpty()) {
        const TPessoaDto &c = *v->Cliente;
        linhas(QuebrarRecibo(QStringLiteral("CLIENTE:  ") + c.Razaosocial, URecibosVenda_Largura, 10));
        texto(QStringLiteral("CPF:      ") + c.Cpfcnpj);
        if (!c.Tel.isEmpty() || !c.Cel.isEmpty()) {
            texto(QStringLiteral("FONES:    ") + c.Cel +
                  (!c.Tel.isEmpty() && !c.Cel.isEmpty() ? QStringLiteral(" / ") : QString()) + c.Tel);
        }
        const QString rua = QStringLiteral("RUA: ") + c.Logradouro + QStringLiteral(", ") + c.Numero +
                            QStringLiteral(", ") + c.Bairro + QStringLiteral(", ") + c.Cidade + QStringLiteral("-") +
                            c.Uf;
        QStringList endereco = QuebrarRecibo(rua, URecibosVenda_Largura, 10);
        // The postal code is read whole: it follows the address on its last line when it fits
        // there, else it opens a line of its own.
        if (!c.Cep.trimmed().isEmpty()) {
            const QString cep = QStringLiteral("CEP: ") + URecibosVenda_Cep(c.Cep);
            if (endereco.last().size() + 1 + cep.size() <= URecibosVenda_Largura) {
                endereco.last() += QLatin1Char(' ') + cep;
            } else {
                endereco << QString(10, QLatin1Char(' ')) + cep;
            }
        }
        linhas(endereco);
        texto(QString());
    }
    texto(QStringLiteral("ITENS"), &cabecalho);
    texto(QStringLiteral("ITEM PRODUTO"));
    texto(QStringLiteral("        QTDE   VAL.UN    ACRE.   DESC.  SUBTOTAL"));
    texto(QString(URecibosVenda_Largura, QLatin1Char('=')));
    for (const auto *item : v->Itens) {
        if (!item->EmVigor()) {
            continue;
        }
        linhas(QuebrarRecibo(URecibosVenda_Z(item->IdItem, 4) + QStringLiteral(" ") + QString::number(item->IdProduto) +
                                 QStringLiteral("-") + item->Nome,
                             URecibosVenda_Largura, 5));
        linhas(QuebrarRecibo(
            QStringLiteral("    ") + URecibosVenda_R(URecibosVenda_Fixo(item->Qtde), 7) + QStringLiteral("  ") +
                URecibosVenda_R(URecibosVenda_Fixo(item->ValUn, 3), 8) + QStringLiteral("  ") +
                URecibosVenda_R(URecibosVenda_Fixo(item->GetVAcrescimoTotal()), 7) + QStringLiteral(" ") +
                URecibosVenda_R(URecibosVenda_Fixo(item->GetVDescontoTotal()), 7) + QStringLiteral("  ") +
                URecibosVenda_R(URecibosVenda_Fixo(item->GetTotal(true)), 8),
            URecibosVenda_Largura, 5));
    }
    texto(QString(URecibosVenda_Largura, QLatin1Char('-')));
    const auto total = [&texto](const QString &rotulo, Currency valor) {
        texto(URecibosVenda_R(rotulo + URecibosVenda_R(URecibosVenda_Moeda(valor), 12), URecibosVenda_Largura));
    };
    const Currency totalVenda = v->GetTotal(true, true, true);
    total(QStringLiteral("+ACRESCIMO: "), v->GetVAcrescimoTotal());
    total(QStringLiteral("-DESCONTO:  "), v->GetVDescontoTotal());
    total(QStringLiteral("=TOTAL:     "), totalVenda);

    // What the customer handed over is the first line plus the change, computed here only: the
    // payment line keeps the value that was paid, so a reprint or a later reader sees no more.
    Currency impresso;
    const auto &lista = fVenda.GetListaFormaPgto();
    if (lista) {
        for (qsizetype i = 0; i < lista->Count(); ++i) {
            const uDtoFormaPgto::TFormaPgtoDto *f = lista->Items(i);
            const Currency valor = i == 0 ? f->Valor + fVenda.GetTroco() : f->Valor;
            if (valor.isZero()) {
                continue;
            }
            texto(URecibosVenda_R(f->Descricao().left(34), 34) + QStringLiteral(": ") +
                  URecibosVenda_R(URecibosVenda_Moeda(valor), 12));
            // A PIX is told by its transaction id, whole (up to 128 characters, over lines).
            if (f->TipoNFCe() == 17 && !f->NumeroAutorizacaoRede.trimmed().isEmpty()) {
                linhas(QuebrarRecibo(QStringLiteral("ID PIX: ") + f->NumeroAutorizacaoRede.trimmed(),
                                     URecibosVenda_Largura, 8));
            }
            impresso += valor;
        }
    }
    if (fVenda.PagamentoParcial) {
        total(QStringLiteral("RESTANTE:   "), totalVenda - impresso);
    } else {
        total(QStringLiteral("TROCO:      "), fVenda.GetTroco());
    }
    texto(cerquilhas);
    texto(QStringLiteral("Caixa: ") + QString::number(IdCaixaAtual));
    texto(QStringLiteral("Operador: ") + IdOperadorLogado + QStringLiteral(" ") + NomeOperadorLogado);
    texto(QString());
    texto(naoFiscal);
    linhas(URecibosVenda_Pedacos(TConfigIni::GetInstance()->MiniImpressora()->Mensagem(), URecibosVenda_Largura));
}

void TRecibosVenda::Imprimir()
{
    try {
        std::unique_ptr<AMiniImpressora> imp = URecibosVenda_Impressora();
        if (!imp) {
            return;
        }
        MontarRecibo(*imp);
        URecibosVenda_Enviar(*imp);
    } catch (...) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir venda, por favor verifique a impressora"),
                       QStringLiteral("Venda"), MsgFlags::Error);
    }
}

void TRecibosVenda::ImprimirPreVenda()
{
    try {
        const TVendaDto *v = fVenda.GetDados();
        if (!v) {
            return;
        }
        std::unique_ptr<AMiniImpressora> imp = URecibosVenda_Impressora();
        if (!imp) {
            return;
        }
        TFonteMiniImpressora vale;
        vale.Alinhamento = TAlinhamento::Centralizado;
        vale.Densidade = TDensidade::Expandido;
        vale.Negrito = true;
        TFonteMiniImpressora produto;
        produto.Densidade = TDensidade::Expandido;
        produto.Negrito = true;
        const qint64 unidade = Currency(1).raw();
        for (const auto *item : v->Itens) {
            if (!item->EmVigor()) {
                continue;
            }
            const qint64 vales = item->Qtde.raw() / unidade;
            for (qint64 n = 0; n < vales; ++n) {
                imp->LimparBuf();
                imp->AddTexto(QStringLiteral("VALE"), &vale);
                imp->AddTexto(URecibosVenda_R(URecibosVenda_DataHora(URecibosVenda_Agora()), URecibosVenda_Largura));
                imp->AddTexto(QString(URecibosVenda_Largura, QLatin1Char('#')));
                for (const QString &l :
                     QuebrarRecibo(QString::number(item->IdProduto) + QStringLiteral("-") + item->Nome, 24, 5)) {
                    imp->AddTexto(l, &produto);
                }
                URecibosVenda_Enviar(*imp);
            }
        }
    } catch (...) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir venda, por favor verifique a impressora"),
                       QStringLiteral("Venda"), MsgFlags::Error);
    }
}

Currency TRecibosVenda::ValorPromissoria(QDate *vencimento) const
{
    Currency valor;
    QDate ultimo;
    const auto &lista = fVenda.GetListaFormaPgto();
    if (lista) {
        for (qsizetype i = 0; i < lista->Count(); ++i) {
            const uDtoFormaPgto::TFormaPgtoDto *f = lista->Items(i);
            if (f->Tipo != uDtoFormaPgto::tfpParcela || (f->TipoNFCe() != 1 && f->TipoNFCe() != 99)) {
                continue;
            }
            valor += f->Valor;
            if (!ultimo.isValid() || f->Vencimento() > ultimo) {
                ultimo = f->Vencimento();
            }
        }
    }
    if (vencimento) {
        *vencimento = ultimo;
    }
    return valor;
}

void TRecibosVenda::MontarPromissoria(AMiniImpressora &imp) const
{
    const TVendaDto *v = fVenda.GetDados();
    if (!v || !v->Cliente) {
        throw Exception(QStringLiteral("Selecione uma venda."));
    }
    const TPessoaDto &c = *v->Cliente;
    QDate venc;
    const Currency valor = ValorPromissoria(&venc);
    TFonteMiniImpressora titulo;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    titulo.Negrito = true;
    titulo.DuplaAltura = true;
    TFonteMiniImpressora assinatura;
    assinatura.Alinhamento = TAlinhamento::ADireita;
    const auto pedacos = [&imp](const QString &t) {
        for (const QString &l : URecibosVenda_Pedacos(t, URecibosVenda_Largura)) {
            imp.AddTexto(l);
        }
    };
    const QString estrelas(URecibosVenda_Largura, QLatin1Char('*'));

    imp.AddImagem();
    imp.AddTexto(estrelas);
    imp.AddTexto(QStringLiteral("NOTA PROMISSORIA"), &titulo);
    imp.AddTexto(estrelas);
    imp.AddTexto(QString());
    const QString numero = QStringLiteral("N: ") + URecibosVenda_Z(v->IdVenda, 7);
    imp.AddTexto(numero + URecibosVenda_R(QStringLiteral("VENCIMENTO ") + URecibosVenda_DataExtensa(venc),
                                          URecibosVenda_Largura - int(numero.size())));
    imp.AddTexto(
        URecibosVenda_R(QStringLiteral("VALOR ") + CurrencyToTextF(valor, ffNumber, 2), URecibosVenda_Largura));
    imp.AddTexto(QString());
    pedacos(QStringLiteral("A(os) ") + ValueInWords(Currency(venc.day()), false) + QStringLiteral(" de ") +
            MonthName(venc.month()) + QStringLiteral(" de ") + ValueInWords(Currency(venc.year()), false) +
            QStringLiteral(" pagar por esta única via de NOTA PROMISSÓRIA a ") + Empresa.RazaoSocial +
            QStringLiteral(", CPF/CNPJ: ") + Empresa.CNPJ + QStringLiteral(" OU A SUA ORDEM A QUANTIA DE ") +
            ValueInWords(valor, true) + QStringLiteral(" EM MOEDA CORRENTE DESTE PAIS. "));
    imp.AddTexto(QString());
    pedacos(QStringLiteral("PAGAVEL EM: ") + Empresa.Cidade + QStringLiteral(" - ") + Empresa.UF);
    pedacos(QStringLiteral("EMITENTE:   ") + c.Razaosocial);
    imp.AddTexto(QStringLiteral("CPF/CNPJ:   ") + c.Cpfcnpj);
    pedacos(QStringLiteral("ENDERECO:   ") + c.Logradouro + QStringLiteral(", ") + c.Numero + QStringLiteral(", ") +
            c.Bairro + QStringLiteral(", ") + c.Cidade + QStringLiteral("-") + c.Uf);
    for (int i = 0; i < 3; ++i) {
        imp.AddTexto(QString());
    }
    imp.AddTexto(URecibosVenda_R(URecibosVenda_DataExtensa(v->DtVenda) + QStringLiteral(" ________________________"),
                                 URecibosVenda_Largura));
    imp.AddTexto(QStringLiteral("assinatura do emitente"), &assinatura);
    imp.AddTexto(QString());
}

void TRecibosVenda::ImprimirPromissoria()
{
    try {
        const TVendaDto *v = fVenda.GetDados();
        if (!v || !v->Cliente || v->Cliente->Idpessoa() <= 0 || !(ValorPromissoria() > Currency())) {
            return;
        }
        std::unique_ptr<AMiniImpressora> imp = URecibosVenda_Impressora();
        if (!imp) {
            return;
        }
        ShowStatus(QStringLiteral("Status do componente Impressora"), QStringLiteral("Imprimindo Promissória..."));
        MontarPromissoria(*imp);
        URecibosVenda_Enviar(*imp);
    } catch (...) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir promissoria, por favor verifique a impressora"),
                       QStringLiteral("Venda"), MsgFlags::Error);
    }
}

bool TRecibosVenda::imprimirComprovante(const QString &NumeroControle)
{
    try {
        std::unique_ptr<AMiniImpressora> imp = URecibosVenda_Impressora();
        if (!imp) {
            return true;
        }
        if (!fTef) {
            throw Exception(QStringLiteral("TEF não iniciado."));
        }
        imp->SetLinhaALinha(true);
        const QStringList linhas = fTef->GetImpressao(NumeroControle);
        const TFonteMiniImpressora fonte;
        for (const QString &l : linhas) {
            imp->AddTexto(l.isEmpty() ? QStringLiteral(" ") : l, &fonte);
        }
        if (!linhas.isEmpty()) {
            URecibosVenda_Enviar(*imp);
        }
        if (imp->Spooler()) {
            URecibosVenda_Esperar(3000);
            return ShowMessageBox(QStringLiteral("Impressão ocorreu normalmente?"), QStringLiteral("TEF"),
                                  MsgFlags::Question) == MsgResult::Yes;
        }
        return true;
    } catch (...) {
        ShowMessageBox(QStringLiteral("Erro de Conexão com a Impressora."), QStringLiteral("TEF"), MsgFlags::Error);
        return false;
    }
}

bool TRecibosVenda::perguntarReimprimir(bool naoHabilitado) const
{
    const TPerguntaReimprimir &p = URecibosVenda_Pergunta();
    return p && p(QStringLiteral("Deseja continuar a impressão do Comprovante?"), naoHabilitado);
}

TReturnBoolean TRecibosVenda::ImprimirTEF(const QString &NumeroControle)
{
    TReturnBoolean r;
    r.Clear();
    const bool ok = imprimirComprovante(NumeroControle);
    r.Value = ok;
    r.HasError = !ok;
    if (!ok && !perguntarReimprimir(true)) {
        r.Value = true;
    }
    return r;
}

void TRecibosVenda::ReimprimirTEF()
{
    if (!fTef || !fTef->ReimpressaoCupom()) {
        return;
    }
    while (!imprimirComprovante(QString())) {
        if (!perguntarReimprimir(true)) {
            break;
        }
    }
}

void TRecibosVenda::CancelarTEF()
{
    if (!fTef || !fTef->CancelamentoPagamento(QString())) {
        return;
    }
    while (!imprimirComprovante(QString())) {
        if (!perguntarReimprimir(true)) {
            break;
        }
    }
    // The cancellation is closed with the client whether its receipt printed at once or not, so
    // no transaction stays open for the next sale.
    fTef->FinalizaTransacao();
}
