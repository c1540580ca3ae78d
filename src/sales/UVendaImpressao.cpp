#include "sales/UVendaImpressao.h"

#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDestinoImpressao.h"
#include "devices/UMiniImpressora.h"
#include "fiscal/uDtoVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <utility>

#include <algorithm>
#include <array>

namespace {

// ---- the writing rules of the layouts ----

QString UVendaImpressao_R(const QString &texto, int n)
{
    return PadLeft(texto, QStringLiteral(" "), n);
}

QString UVendaImpressao_L(const QString &texto, int n)
{
    return PadRight(texto, QStringLiteral(" "), n);
}

QString UVendaImpressao_Z(qint64 numero, int n)
{
    return PadLeft(QString::number(numero), QStringLiteral("0"), n);
}

QString UVendaImpressao_Rep(QChar c, int n)
{
    return QString(n, c);
}

// Centred in n: the whole part of the half of what is missing in front, nothing after.
QString UVendaImpressao_Centro(const QString &texto, int n)
{
    const int falta = n - int(texto.size());
    return falta > 0 ? QString(falta / 2, QLatin1Char(' ')) + texto : texto;
}

QStringList UVendaImpressao_Pedacos(const QString &texto, int n)
{
    QStringList out;
    for (qsizetype i = 0; i < texto.size(); i += n) {
        out << texto.mid(i, n);
    }
    return out;
}

// A person's name in a place of `largura` columns: the first part on its line, the rest on the
// lines below, indented by `recuo`, in places of the same width. The layouts' widths were drawn
// for names of 45 characters; a name of up to 60 (the person's column) goes whole onto the
// paper this way instead of losing its middle.
QStringList UVendaImpressao_Nome(const QString &nome, int largura, int recuo)
{
    QStringList linhas{nome.left(largura)};
    for (const QString &p : UVendaImpressao_Pedacos(nome.mid(largura), largura)) {
        linhas << QString(recuo, QLatin1Char(' ')) + p;
    }
    return linhas;
}

// Amounts with fixed decimals, decimal comma, no thousands separator.
QString UVendaImpressao_V(Currency valor, int decimais = 2)
{
    return valor.toBrazilian(decimais, false);
}

QString UVendaImpressao_DataHora(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString UVendaImpressao_DataVenda(const TVendaDto &v)
{
    return UVendaImpressao_DataHora(QDateTime(v.DtVenda, v.HrVenda));
}

QString UVendaImpressao_Frete(const TVendaDto &v)
{
    return (v.TipoFrete != 0 ? QStringLiteral("CIF ") : QStringLiteral("FOB ")) + UVendaImpressao_V(v.Frete);
}

QString UVendaImpressao_Parcelamento(const TVendaDto &v)
{
    return UVendaImpressao_Z(v.QtdeParcelas, 2) + QStringLiteral(" X ") + UVendaImpressao_V(v.VParcela);
}

// The person fields the layouts print; a sale without a snapshot prints blanks.
struct UVendaImpressao_Pessoa
{
    explicit UVendaImpressao_Pessoa(const TPessoaDto *p)
    {
        if (!p) {
            return;
        }
        Id = p->Idpessoa();
        Razaosocial = p->Razaosocial;
        Cpfcnpj = p->Cpfcnpj;
        Rgie = p->Rgie;
        Tel = p->Tel;
        Cel = p->Cel;
        Logradouro = p->Logradouro;
        Numero = p->Numero;
        Bairro = p->Bairro;
        Cidade = p->Cidade;
        Uf = p->Uf;
    }
    int Id = 0;
    QString Razaosocial, Cpfcnpj, Rgie, Tel, Cel, Logradouro, Numero, Bairro, Cidade, Uf;
};

int UVendaImpressao_IdPlano(const TVendaDto &v)
{
    return v.PlanoVenda ? v.PlanoVenda->IdPlanoVenda : 0;
}

QString UVendaImpressao_NomePlano(const TVendaDto &v)
{
    return v.PlanoVenda ? v.PlanoVenda->Nome : QString();
}

// The company name line: accents replaced and symbols removed; the CNPJ without its symbols
// (an alphanumeric CNPJ keeps its letters).
QString UVendaImpressao_NomeEmpresa(const TImpressaoVendaDados &d)
{
    return RemoveSpecialChars(RemoveAccents(d.EmpresaRazaoSocial), false);
}

QString UVendaImpressao_LinhaCnpj(const TImpressaoVendaDados &d, int largura)
{
    const QString antes = QStringLiteral("CNPJ: ") + RemoveSpecialChars(d.EmpresaCNPJ, false);
    return antes + UVendaImpressao_R(QStringLiteral("FONE: ") + d.EmpresaTel, largura - int(antes.size()));
}

// The matrix job: each line in Windows-1252 with CR LF; the ESC codes and the form feed as bytes.
class UVendaImpressao_Matricial
{
public:
    void Linha(const QString &texto, const char *codigo = nullptr)
    {
        if (codigo) {
            m_bytes.append(codigo);
        }
        m_bytes.append(CodificarPaginaLinhas(texto, TPaginaCodigo::pc1252));
        m_bytes.append("\r\n");
    }
    void Branca() { Linha(QStringLiteral(" ")); }
    void Vazia() { Linha(QString()); }
    void Bytes(const QByteArray &b) { m_bytes.append(b); }
    QByteArray Resultado() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

const char *const UVendaImpressao_EscG = "\x1bG";
const char *const UVendaImpressao_EscH = "\x1bH";

QString UVendaImpressao_ObsAdicional(const TImpressaoVendaDados &d, const QString &padrao)
{
    return d.ObsAdicional.has_value() ? *d.ObsAdicional : padrao;
}

void UVendaImpressao_CopiaContinuo(UVendaImpressao_Matricial &m, const TImpressaoVendaDados &d, const QString &pecas)
{
    const TVendaDto &v = *d.Venda;
    const UVendaImpressao_Pessoa vendedor(v.Vendedor.get());
    const UVendaImpressao_Pessoa cliente(v.Cliente.get());
    const bool entrega = d.Tipo == trComprovanteEntrega;

    m.Linha(UVendaImpressao_NomeEmpresa(d));
    m.Linha(UVendaImpressao_LinhaCnpj(d, 80));
    m.Linha(entrega ? QStringLiteral("                   C O M P R O V A N T E   D E   E N T R E G A                  ")
                    : QStringLiteral("                        P R O P O S T A   D E   V E N D A                       "),
            UVendaImpressao_EscG);
    m.Linha(UVendaImpressao_L(QStringLiteral("NUMERO: ") + UVendaImpressao_Z(v.IdVenda, 10), 49) +
                UVendaImpressao_R(QStringLiteral("DATA VENDA: ") + UVendaImpressao_DataVenda(v), 31),
            UVendaImpressao_EscH);
    m.Linha(UVendaImpressao_L(QStringLiteral("SITUAÇÃO: ") + StatusVendaTexto(v.Status).toUpper(), 20) +
                QStringLiteral(" ") +
                UVendaImpressao_R(QStringLiteral("DATA IMPRE: ") + UVendaImpressao_DataHora(d.Impressao), 59),
            UVendaImpressao_EscH);
    m.Linha(QStringLiteral("VENDEDOR: ") + UVendaImpressao_Z(vendedor.Id, 5) + QStringLiteral(" - ") +
            vendedor.Razaosocial);
    m.Linha(QStringLiteral("PLANO:    ") + UVendaImpressao_Z(UVendaImpressao_IdPlano(v), 5) + QStringLiteral(" - ") +
            UVendaImpressao_NomePlano(v));
    const QStringList nomeCliente = UVendaImpressao_Nome(cliente.Razaosocial, 43, 18);
    m.Linha(QStringLiteral("CLIENTE:  ") + UVendaImpressao_Z(cliente.Id, 5) + QStringLiteral(" - ") +
            UVendaImpressao_L(nomeCliente.first(), 43) + QStringLiteral("FONE: ") + UVendaImpressao_R(cliente.Tel, 13));
    for (qsizetype i = 1; i < nomeCliente.size(); ++i) {
        m.Linha(nomeCliente.at(i));
    }
    m.Linha(QStringLiteral("CPF\\CNPJ: ") + UVendaImpressao_L(cliente.Cpfcnpj, 18) + QStringLiteral(" RG\\IE: ") +
            cliente.Rgie);
    QString endereco = QStringLiteral(" ");
    if (!cliente.Logradouro.isEmpty()) {
        endereco += QStringLiteral("LOGRADOURO: ") + cliente.Logradouro;
    }
    if (!cliente.Numero.isEmpty()) {
        endereco += QStringLiteral("; N: ") + cliente.Numero;
    }
    if (!cliente.Bairro.isEmpty()) {
        endereco += QStringLiteral("; BAIRRO: ") + cliente.Bairro;
    }
    if (!cliente.Cidade.isEmpty()) {
        endereco += QStringLiteral("; ") + cliente.Cidade + QStringLiteral("-") + cliente.Uf;
    }
    m.Linha(endereco);
    m.Branca();
    m.Linha(QStringLiteral("                                   I T E N S                                    "),
            UVendaImpressao_EscG);
    m.Linha(QStringLiteral("Item  Unid  Produto                                                             "),
            UVendaImpressao_EscH);
    m.Linha(QStringLiteral("                                       Quantidade      Preço    Desc       TOTAL"),
            UVendaImpressao_EscH);
    m.Linha(UVendaImpressao_Rep(QLatin1Char('='), 80));
    for (const auto *item : v.Itens) {
        if (!item->EmVigor()) {
            continue;
        }
        m.Linha(UVendaImpressao_Z(item->IdItem, 4) + QStringLiteral("  ") + UVendaImpressao_R(item->Un, 3) +
                QStringLiteral("  ") + item->Nome);
        m.Linha(UVendaImpressao_R(UVendaImpressao_R(UVendaImpressao_V(item->Qtde, 3), 10) + QStringLiteral("  ") +
                                      UVendaImpressao_R(UVendaImpressao_V(item->GetValUn(true), 3), 9) +
                                      QStringLiteral("  ") +
                                      UVendaImpressao_R(UVendaImpressao_V(item->GetVDescontoTotal()), 6) +
                                      QStringLiteral("  ") +
                                      UVendaImpressao_R(UVendaImpressao_V(item->GetTotal(true)), 10),
                                  80));
    }
    m.Linha(UVendaImpressao_Rep(QLatin1Char('-'), 80));
    m.Linha(QStringLiteral("ITENS: ") + UVendaImpressao_R(QString::number(v.GetQtdeItens()), 3));
    m.Linha(UVendaImpressao_L(QStringLiteral("OBS: ") + pecas + v.Obs + QStringLiteral("\r") +
                                  UVendaImpressao_ObsAdicional(d, QStringLiteral(" ")),
                              100));
    if (!entrega) {
        m.Linha(QStringLiteral("           FRETE       DESCONTO        ENTRADA       PARCELAMENTO    TOTAL GERAL"));
        m.Linha(UVendaImpressao_R(UVendaImpressao_Frete(v), 16) + QStringLiteral("     ") +
                UVendaImpressao_R(UVendaImpressao_V(v.GetVDescontoTotal()), 10) + QStringLiteral("     ") +
                UVendaImpressao_R(UVendaImpressao_V(v.VEntrada), 10) + QStringLiteral("      ") +
                UVendaImpressao_R(UVendaImpressao_Parcelamento(v), 8) + QStringLiteral("     ") +
                UVendaImpressao_R(UVendaImpressao_V(v.GetTotal(true, true, true)), 10));
        m.Branca();
        m.Branca();
        m.Linha(QStringLiteral("                                        ________________________________________"));
        m.Linha(UVendaImpressao_R(cliente.Razaosocial, 80));
    } else {
        m.Linha(QStringLiteral("Declaro ter recebido os itens acima em perfeito estado e conforme foi solicitado"));
        m.Vazia();
        m.Linha(QStringLiteral("______________________________________    ______________________________________"));
        m.Linha(QStringLiteral("               Entregador                      ") + cliente.Razaosocial);
    }
}

void UVendaImpressao_CopiaBobina(UVendaImpressao_Matricial &m, const TImpressaoVendaDados &d, const QString &pecas)
{
    const TVendaDto &v = *d.Venda;
    const UVendaImpressao_Pessoa vendedor(v.Vendedor.get());
    const UVendaImpressao_Pessoa cliente(v.Cliente.get());
    const bool entrega = d.Tipo == trComprovanteEntrega;
    const QString linha48 = UVendaImpressao_Rep(QLatin1Char('*'), 48);

    m.Linha(UVendaImpressao_NomeEmpresa(d));
    m.Linha(UVendaImpressao_LinhaCnpj(d, 48));
    m.Branca();
    m.Linha(linha48);
    m.Linha(entrega ? QStringLiteral("  C O M P R O V A N T E   D E   E N T R E G A   ")
                    : QStringLiteral("        P R O P O S T A   D E   V E N D A       "));
    m.Linha(linha48);
    m.Branca();
    m.Linha(QStringLiteral("NUMERO: ") + UVendaImpressao_Z(v.IdVenda, 8) + QStringLiteral(" ") +
            UVendaImpressao_R(QStringLiteral("DATA VENDA: ") + UVendaImpressao_DataVenda(v), 31));
    m.Linha(UVendaImpressao_L(QStringLiteral("SITU: ") + StatusVendaTexto(v.Status).toUpper(), 16) +
            QStringLiteral(" ") +
            UVendaImpressao_R(QStringLiteral("DATA IMPRE: ") + UVendaImpressao_DataHora(d.Impressao), 31));
    m.Linha(QStringLiteral("VENDEDOR: ") + UVendaImpressao_Z(vendedor.Id, 5) + QStringLiteral("-") +
            vendedor.Razaosocial);
    m.Linha(QStringLiteral("PLANO:    ") + UVendaImpressao_Z(UVendaImpressao_IdPlano(v), 5) + QStringLiteral("-") +
            UVendaImpressao_NomePlano(v));
    const QStringList nomeCliente = UVendaImpressao_Nome(cliente.Razaosocial, 42, 16);
    m.Linha(QStringLiteral("CLIENTE:  ") + UVendaImpressao_Z(cliente.Id, 5) + QStringLiteral("-") +
            nomeCliente.first());
    for (qsizetype i = 1; i < nomeCliente.size(); ++i) {
        m.Linha(nomeCliente.at(i));
    }
    m.Linha(QStringLiteral("FONE:     ") + cliente.Tel);
    m.Linha(QStringLiteral("CPF\\CNPJ: ") + cliente.Cpfcnpj);
    QString endereco = QStringLiteral("ENDERECO: ") + cliente.Logradouro;
    if (!cliente.Numero.isEmpty()) {
        endereco += QStringLiteral(", ") + cliente.Numero;
    }
    if (!cliente.Bairro.isEmpty()) {
        endereco += QStringLiteral(", ") + cliente.Bairro;
    }
    if (!cliente.Cidade.isEmpty()) {
        endereco += QStringLiteral(", ") + cliente.Cidade + QStringLiteral("-") + cliente.Uf;
    }
    for (const QString &p : UVendaImpressao_Pedacos(endereco, 48)) {
        m.Linha(p);
    }
    m.Branca();
    m.Linha(QStringLiteral("* * * * * * * * * * I T E N S * * * * * * * * * "));
    m.Linha(QStringLiteral("ITEM PRODUTO"));
    m.Linha(QStringLiteral("     QTDE   VAL. UN  ACRESC.  DESCON.   SUBTOTAL"));
    m.Linha(UVendaImpressao_Rep(QLatin1Char('='), 48));
    for (const auto *item : v.Itens) {
        if (!item->EmVigor()) {
            continue;
        }
        const QString nome = UVendaImpressao_Z(item->IdItem, 4) + QStringLiteral(" ") + item->Nome;
        m.Linha(nome.left(48));
        for (const QString &p : UVendaImpressao_Pedacos(nome.mid(48), 43)) {
            m.Linha(QStringLiteral("     ") + p);
        }
        m.Linha(QStringLiteral("  ") + UVendaImpressao_R(UVendaImpressao_V(item->Qtde), 7) + QStringLiteral("  ") +
                UVendaImpressao_R(UVendaImpressao_V(item->GetValUn(true), 3), 8) + QStringLiteral("  ") +
                UVendaImpressao_R(UVendaImpressao_V(item->GetVAcrescimoTotal()), 7) + QStringLiteral("  ") +
                UVendaImpressao_R(UVendaImpressao_V(item->GetVDescontoTotal()), 7) + QStringLiteral("  ") +
                UVendaImpressao_R(UVendaImpressao_V(item->GetTotal(true)), 9));
    }
    m.Linha(UVendaImpressao_Rep(QLatin1Char('-'), 48));
    m.Linha(QStringLiteral("QTDE ITENS: ") + UVendaImpressao_Z(v.GetQtdeItens(), 3));
    QString obs = pecas + v.Obs;
    const QString adicional = UVendaImpressao_ObsAdicional(d, QStringLiteral(" "));
    if (adicional != QLatin1String(" ")) {
        obs = obs == QLatin1String(" ") ? adicional : obs + QStringLiteral("\r") + adicional;
    }
    if (obs != QLatin1String(" ")) {
        m.Linha(QStringLiteral("OBS: "));
        for (const QString &p : UVendaImpressao_Pedacos(obs, 48)) {
            m.Linha(p);
        }
    }
    // The signature's name centred under its line of 35; a longer name goes on below it.
    QStringList nomeCentro = UVendaImpressao_Nome(cliente.Razaosocial, 35, 13);
    nomeCentro.first() = QStringLiteral("             ") + UVendaImpressao_Centro(nomeCentro.first(), 35);
    const QString traco = QStringLiteral("             ___________________________________");
    if (!entrega) {
        m.Linha(QStringLiteral("                   SUBTOTAL:          ") +
                UVendaImpressao_R(UVendaImpressao_V(v.GetSubTotal(true)), 10));
        m.Linha(QStringLiteral("                   FRETE:         ") + UVendaImpressao_R(UVendaImpressao_Frete(v), 14));
        m.Linha(QStringLiteral("                   DESCONTO:          ") +
                UVendaImpressao_R(UVendaImpressao_V(v.GetVDescontoTotal()), 10));
        m.Linha(QStringLiteral("                   ENTRADA:           ") +
                UVendaImpressao_R(UVendaImpressao_V(v.VEntrada), 10));
        m.Linha(QStringLiteral("                   PARCELAMENTO: ") +
                UVendaImpressao_R(UVendaImpressao_Parcelamento(v), 15));
        m.Linha(QStringLiteral("                   TOTAL GERAL:       ") +
                UVendaImpressao_R(UVendaImpressao_V(v.GetTotal(true, true, true)), 10));
        m.Branca();
        m.Branca();
        m.Linha(traco);
        for (const QString &l : std::as_const(nomeCentro)) {
            m.Linha(l);
        }
    } else {
        m.Vazia();
        m.Linha(QStringLiteral("  Declaro para os devidos fins, ter recebido os"));
        m.Linha(QStringLiteral("    itens acima citados em perfeito estado e"));
        m.Linha(QStringLiteral("            conforme foi solicitado."));
        m.Vazia();
        m.Vazia();
        m.Linha(traco);
        m.Linha(QStringLiteral("                          Entregador"));
        m.Vazia();
        m.Vazia();
        m.Vazia();
        m.Linha(traco);
        for (const QString &l : std::as_const(nomeCentro)) {
            m.Linha(l);
        }
    }
}

void UVendaImpressao_Exigir(const TImpressaoVendaDados &d)
{
    if (!d.Venda) {
        throw Exception(QStringLiteral("TrptVenda: \rNenhuma venda para imprimir."));
    }
}

int UVendaImpressao_Copias(const TImpressaoVendaDados &d)
{
    return std::max(1, d.Copias);
}

constexpr std::array<const char *, 12> UVendaImpressao_Meses = {
    "JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
    "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

} // namespace

QString StatusVendaTexto(TStatusVenda status)
{
    static const std::array<const char *, 11> textos = {"",          "Disponível", "Inativo",     "Montando",
                                                        "Aberto",    "Cancelado",  "Finalizado",  "Transferido",
                                                        "Emitido NF", "Aferição",  "Reservado"};
    const size_t i = size_t(status);
    return i < textos.size() ? QString::fromUtf8(textos[i]) : QString();
}

QString PecasVenda(const TVendaDto &venda, bool comCancelados)
{
    QString out;
    for (const auto *item : venda.Itens) {
        if (!comCancelados && !item->EmVigor()) {
            continue;
        }
        const bool medidas = !item->QtdeM2.isZero() || !item->AlturaM2.isZero() || !item->LarguraM2.isZero();
        if (item->Un == QLatin1String("M2") && medidas) {
            out += QStringLiteral(" ") + item->Nome + QStringLiteral(" - ") + item->GetM2();
        }
    }
    return out;
}

QList<TParcelaImpressa> LerParcelasVenda(TConexao &conexao, qint64 idVenda)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT c.parcela, c.qtdeParcelas, c.dtVencimento, c.dtBaixa, c.status, c.valor, "
                             "c.valBaixa, t.descricao "
                             "FROM movimentacao m "
                             "JOIN contas c ON c.idOrigem = m.idMovimentacao AND c.tpOrigem = 'MOV' "
                             "JOIN tipo_pg t ON t.codTipoPg = c.codTipoPg "
                             "WHERE m.idVenda = :idVenda AND COALESCE(c.status, '') <> 'C' "
                             "AND COALESCE(c.historico, '') NOT LIKE '%RST:%' "
                             "ORDER BY c.dtVencimento, c.parcela, c.idConta"));
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        throw Exception(QStringLiteral("LerParcelasVenda: \r") + q.lastError().text());
    }
    QList<TParcelaImpressa> out;
    while (q.next()) {
        TParcelaImpressa p;
        p.Parcela = q.value(0).toInt();
        p.QtdeParcelas = q.value(1).toInt();
        p.Vencimento = q.value(2).toDate();
        const bool paga = q.value(4).toString() == QLatin1String("P");
        if (paga && !q.value(3).isNull()) {
            p.Baixa = q.value(3).toDateTime().date();
        }
        p.Valor = Currency::fromSql(q.value(paga ? 6 : 5).toString());
        p.TipoPg = q.value(7).toString();
        out << p;
    }
    return out;
}

TImpressaoVendaDados LerDadosImpressaoVenda(const TVendaDto &venda, TTipoRelatorio tipo, int copias,
                                            TConexao &conexao)
{
    TImpressaoVendaDados d;
    d.Venda = &venda;
    d.Tipo = tipo;
    d.Copias = copias;
    d.Impressao = QDateTime::currentDateTime();
    d.EmpresaRazaoSocial = Empresa.RazaoSocial;
    d.EmpresaCNPJ = Empresa.CNPJ;
    d.EmpresaTel = Empresa.Tel;
    const QVariant adicional =
        GetConfig(QStringLiteral("vendas"), QStringLiteral("ObsAdicional"), QVariant(), conexao);
    if (!adicional.isNull()) {
        d.ObsAdicional = adicional.toString();
    }
    d.Multa = CfgDecimal(conexao, Cfg::contas_multa);
    d.Juros = CfgDecimal(conexao, Cfg::contas_juros);
    d.Mensagem = TConfigIni::GetInstance()->MiniImpressora()->Mensagem();
    if (venda.Status == svFinalizada && tipo == trVendas) {
        d.Parcelas = LerParcelasVenda(conexao, venda.IdVenda);
    }
    return d;
}

QByteArray TextoContinuoVenda(const TImpressaoVendaDados &d)
{
    UVendaImpressao_Exigir(d);
    const QString pecas = PecasVenda(*d.Venda, false);
    UVendaImpressao_Matricial m;
    const int copias = UVendaImpressao_Copias(d);
    int naFolha = 0;
    for (int i = 0; i < copias; ++i) {
        UVendaImpressao_CopiaContinuo(m, d, pecas);
        // Two copies share a form: a cut line after the first, a form feed after the second.
        if (++naFolha == 1) {
            m.Branca();
            m.Linha(QStringLiteral(
                "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - "));
            m.Branca();
        } else {
            m.Bytes(QByteArray("\x0c"));
            naFolha = 0;
        }
    }
    if (naFolha == 1) {
        m.Bytes(QByteArray("\x0c"));
    }
    return m.Resultado();
}

QByteArray TextoBobinaVenda(const TImpressaoVendaDados &d)
{
    UVendaImpressao_Exigir(d);
    const QString pecas = PecasVenda(*d.Venda, false);
    UVendaImpressao_Matricial m;
    m.Bytes(QByteArray("\x1bM\x0f\r\n"));
    const int copias = UVendaImpressao_Copias(d);
    for (int i = 0; i < copias; ++i) {
        if (i > 0) {
            m.Branca();
            m.Branca();
            m.Linha(QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - "));
            m.Branca();
        }
        UVendaImpressao_CopiaBobina(m, d, pecas);
    }
    for (int i = 0; i < 4; ++i) {
        m.Branca();
    }
    return m.Resultado();
}

void GravarImpressoraMatricial(const QString &portaConfigurada, const QByteArray &bytes)
{
    const QString porta = portaConfigurada.trimmed();
    if (porta.isEmpty()) {
        throw Exception(QStringLiteral("Informa a porta da impressora."));
    }
    const QFileInfo info(porta);
    if (!porta.startsWith(QLatin1Char('/')) || (info.exists() && !info.isFile())) {
        // A print queue, or a device: opened for writing only, never created nor truncated (the
        // printer target refuses anything else).
        TDestinoImpressao::EnviarPara(porta, bytes);
        return;
    }
    // A file is the job itself, written anew.
    QFile f(porta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw Exception(QStringLiteral("Não foi possível abrir a porta \"%1\": ").arg(porta) + f.errorString());
    }
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const QString erro = f.errorString();
        f.close();
        throw Exception(QStringLiteral("Erro ao gravar na porta \"%1\": ").arg(porta) + erro);
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        throw Exception(QStringLiteral("Erro ao gravar na porta \"%1\": ").arg(porta) + f.errorString());
    }
}

void MontarReciboVenda(AMiniImpressora &imp, const TImpressaoVendaDados &d)
{
    UVendaImpressao_Exigir(d);
    const TVendaDto &v = *d.Venda;
    const UVendaImpressao_Pessoa vendedor(v.Vendedor.get());
    const UVendaImpressao_Pessoa cliente(v.Cliente.get());
    const bool entrega = d.Tipo == trComprovanteEntrega;

    TFonteMiniImpressora titulo;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    titulo.Negrito = true;
    titulo.DuplaAltura = true;
    TFonteMiniImpressora cabecalho;
    cabecalho.Negrito = true;
    cabecalho.Alinhamento = TAlinhamento::Centralizado;
    TFonteMiniImpressora mensagem;
    mensagem.Alinhamento = TAlinhamento::Centralizado;

    const auto texto = [&imp](const QString &t, const TFonteMiniImpressora *f = nullptr) { imp.AddTexto(t, f); };
    const QString branca = QStringLiteral(" ");
    const QString cerquilhas = UVendaImpressao_Rep(QLatin1Char('#'), 48);

    imp.AddImagem();
    texto(UVendaImpressao_NomeEmpresa(d));
    texto(UVendaImpressao_LinhaCnpj(d, 48));
    texto(branca);
    texto(cerquilhas);
    texto(entrega ? QStringLiteral("COMPROVANTE DE ENTREGA") : QStringLiteral("PEDIDO"), &titulo);
    texto(cerquilhas);
    texto(UVendaImpressao_L(QStringLiteral("VENDA: ") + UVendaImpressao_Z(v.IdVenda, 9), 16) + QStringLiteral(" ") +
          UVendaImpressao_R(QStringLiteral("Dt. Venda: ") + UVendaImpressao_DataVenda(v), 31));
    texto(UVendaImpressao_L(QStringLiteral("Situa: ") + StatusVendaTexto(v.Status), 17) + QStringLiteral(" ") +
          UVendaImpressao_R(QStringLiteral("Dt. Impre: ") + UVendaImpressao_DataHora(d.Impressao), 30));
    texto(QStringLiteral("Não é Válido como cupom fiscal"));
    texto(branca);
    const QStringList nomeVendedor = UVendaImpressao_Nome(vendedor.Razaosocial, 38, 10);
    texto(QStringLiteral("VENDEDOR: ") + nomeVendedor.first());
    for (qsizetype i = 1; i < nomeVendedor.size(); ++i) {
        texto(nomeVendedor.at(i));
    }
    texto(QStringLiteral("PLANO:    ") + UVendaImpressao_Z(UVendaImpressao_IdPlano(v), 2) + QStringLiteral("-") +
          UVendaImpressao_NomePlano(v).left(35));
    texto(branca);
    if (!cliente.Razaosocial.trimmed().isEmpty()) {
        const QString nome = cliente.Razaosocial.trimmed();
        const QStringList nomeCliente = UVendaImpressao_Nome(nome, 39, 9);
        texto(QStringLiteral("CLIENTE: ") + nomeCliente.first());
        for (qsizetype i = 1; i < nomeCliente.size(); ++i) {
            texto(nomeCliente.at(i));
        }
        texto(QStringLiteral("CPF:     ") + cliente.Cpfcnpj);
        if (!cliente.Tel.isEmpty() || !cliente.Cel.isEmpty()) {
            texto(QStringLiteral("FONES:   ") + cliente.Cel +
                  (!cliente.Tel.isEmpty() && !cliente.Cel.isEmpty() ? QStringLiteral(" / ") : QString()) + cliente.Tel);
        }
        const QString rua = cliente.Logradouro + QStringLiteral(", ") + cliente.Numero + QStringLiteral(", ") +
                            cliente.Bairro + QStringLiteral(", ") + cliente.Cidade + QStringLiteral(" - ") + cliente.Uf;
        texto(QStringLiteral("RUA:     ") + rua.left(39));
        for (const QString &p : UVendaImpressao_Pedacos(rua.mid(39), 39)) {
            texto(QString(9, QLatin1Char(' ')) + p);
        }
        texto(branca);
    }
    texto(QStringLiteral("ITENS"), &cabecalho);
    texto(QStringLiteral("ITEM PRODUTO"));
    texto(QStringLiteral("        QTDE   VAL.UN    ACRE.   DESC.  SUBTOTAL"));
    texto(UVendaImpressao_Rep(QLatin1Char('='), 48));
    for (const auto *item : v.Itens) {
        if (!item->EmVigor()) {
            continue;
        }
        const QString nome = UVendaImpressao_Z(item->IdItem, 4) + QStringLiteral(" ") + item->Nome;
        texto(nome.left(48));
        for (const QString &p : UVendaImpressao_Pedacos(nome.mid(48), 43)) {
            texto(QStringLiteral("     ") + p);
        }
        texto(QStringLiteral("     ") + UVendaImpressao_R(UVendaImpressao_V(item->Qtde), 7) + QStringLiteral(" ") +
              UVendaImpressao_R(UVendaImpressao_V(item->ValUn, 3), 8) + QStringLiteral("  ") +
              UVendaImpressao_R(UVendaImpressao_V(item->VAcrescimo), 7) + QStringLiteral("  ") +
              UVendaImpressao_R(UVendaImpressao_V(item->VDesconto), 6) + QStringLiteral("  ") +
              UVendaImpressao_R(UVendaImpressao_V(item->GetTotal(true)), 8));
    }
    texto(UVendaImpressao_Rep(QLatin1Char('-'), 48));
    texto(QStringLiteral("QTDE ITENS: ") + UVendaImpressao_Z(v.GetQtdeItens(), 3));
    for (const QString &p :
         UVendaImpressao_Pedacos(QStringLiteral("OBS: ") + PecasVenda(v, false) + QStringLiteral(" ") + v.Obs, 48)) {
        texto(p);
    }
    const QString adicional = UVendaImpressao_ObsAdicional(d, QString());
    for (const QString &p : UVendaImpressao_Pedacos(adicional, 48)) {
        texto(p);
    }
    texto(branca);

    if (!entrega) {
        const auto total = [&texto](const QString &rotulo, const QString &valor) {
            texto(UVendaImpressao_R(rotulo, 31) + UVendaImpressao_R(valor, 17));
        };
        total(QStringLiteral("=SUBTOTAL:"), UVendaImpressao_V(v.GetSubTotal(true)));
        total(QStringLiteral("FRETE:"), UVendaImpressao_Frete(v));
        texto(branca);
        total(QStringLiteral("+ACRESCIMO:"), UVendaImpressao_V(v.GetVAcrescimoTotal()));
        total(QStringLiteral("-DESCONTO:"), UVendaImpressao_V(v.GetVDescontoTotal()));
        texto(branca);
        total(QStringLiteral("ENTRADA:"), UVendaImpressao_V(v.VEntrada));
        total(QStringLiteral("PARCELAMENTO:"), UVendaImpressao_Parcelamento(v));
        total(QStringLiteral("=TOTAL:"), UVendaImpressao_V(v.GetTotal(true, true, true)));
        texto(branca);
        if (v.Status == svFinalizada) {
            texto(QStringLiteral("PARCELAS"), &cabecalho);
            texto(QStringLiteral("PAR.  VENCIME.    BAIXA                    VALOR"));
            texto(UVendaImpressao_Rep(QLatin1Char('='), 48));
            for (const TParcelaImpressa &p : d.Parcelas) {
                texto(UVendaImpressao_Z(p.Parcela, 2) + QStringLiteral("/") + UVendaImpressao_Z(p.QtdeParcelas, 2) +
                      QStringLiteral(" ") + p.Vencimento.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" ") +
                      (p.Baixa.isValid() ? p.Baixa.toString(QStringLiteral("dd/MM/yy")) : QString(8, QLatin1Char(' '))) +
                      QStringLiteral(" ") + UVendaImpressao_R(p.TipoPg.left(11), 11) + QStringLiteral(" ") +
                      UVendaImpressao_R(p.Valor.toBrazilian(2, true), 12));
            }
            texto(UVendaImpressao_Rep(QLatin1Char('-'), 48));
            if (d.Multa > Currency() || d.Juros > Currency()) {
                texto(QStringLiteral("O não pagamento no prazo acarreta multa de ") + d.Multa.toBrazilian(2, true) +
                      QStringLiteral("% e juros ao dia de ") + d.Juros.toBrazilian(2, true) + QStringLiteral("%."));
            }
        }
        const QDate dia = v.DtVenda;
        const QString data = dia.toString(QStringLiteral("dd")) + QStringLiteral(" DE ") +
                             QString::fromUtf8(UVendaImpressao_Meses[size_t(std::clamp(dia.month(), 1, 12) - 1)]) +
                             QStringLiteral(" DE ") + dia.toString(QStringLiteral("yyyy")) + QStringLiteral(" ");
        texto(PadRight(data, QStringLiteral("_"), 48));
        texto(UVendaImpressao_R(cliente.Razaosocial.left(std::max(0, 48 - int(data.size()))), 48));
        texto(branca);
        texto(cerquilhas);
        texto(QStringLiteral("Não é Valido como cupom fiscal"));
        if (!d.Mensagem.isEmpty()) {
            texto(d.Mensagem, &mensagem);
        }
    } else {
        const QString traco = QStringLiteral("             ___________________________________");
        texto(branca);
        texto(QStringLiteral("  Declaro para os devidos fins, ter recebido os"));
        texto(QStringLiteral("    itens acima citados em perfeito estado e"));
        texto(QStringLiteral("            conforme foi solicitado."));
        texto(branca);
        texto(branca);
        texto(traco);
        texto(QStringLiteral("                          Entregador"));
        texto(branca);
        texto(branca);
        texto(branca);
        texto(traco);
        const QStringList assinatura = UVendaImpressao_Nome(cliente.Razaosocial, 35, 13);
        texto(QStringLiteral("             ") + UVendaImpressao_Centro(assinatura.first(), 35));
        for (qsizetype i = 1; i < assinatura.size(); ++i) {
            texto(assinatura.at(i));
        }
        texto(branca);
    }
    texto(branca);
}

bool ImprimirReciboVenda(const TImpressaoVendaDados &d)
{
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        return false;
    }
    std::unique_ptr<AMiniImpressora> impressora = TMiniImpressoraFactory::GetAMiniImpressora();
    if (!impressora) {
        throw Exception(QStringLiteral("Mini-Impressora Não CONECTADA"));
    }
    MontarReciboVenda(*impressora, d);
    for (int i = 0; i < UVendaImpressao_Copias(d); ++i) {
        if (!impressora->Imprimir(false)) {
            throw Exception(QStringLiteral("Mini-Impressora Não CONECTADA"));
        }
    }
    return true;
}

void LerImpressorasMatriciais(TConexao &conexao, const QString &origem, QStringList &nomes, QStringList &portas)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT chave, valor FROM configuracoes WHERE grupo = :grupo"));
    q.bindValue(QStringLiteral(":grupo"), QStringLiteral("IMPRESSORAMATRICIAL"));
    if (!q.exec()) {
        throw Exception(origem + QStringLiteral(": \r") + q.lastError().text());
    }
    nomes.clear();
    portas.clear();
    while (q.next()) {
        nomes << q.value(0).toString();
        portas << q.value(1).toString().trimmed();
    }
}
