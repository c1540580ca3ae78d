#include "finance/URetornoBancarioBaixa.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "finance/UBoleto.h"
#include "finance/UFinanceiro.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

namespace {

TDM1 &URetornoBancarioBaixa_DM(TDM1 *dm)
{
    TDM1 *d = dm ? dm : DM1;
    if (!d || !d->ZConnection) {
        throw Exception(QStringLiteral("TBaixaRetorno: o módulo de dados não foi criado."));
    }
    return *d;
}

QSqlQuery URetornoBancarioBaixa_Exec(TConexao &c, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(c.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        throw Exception(QStringLiteral("TBaixaRetorno: ") + q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("TBaixaRetorno: ") + q.lastError().text());
    }
    return q;
}

QString URetornoBancarioBaixa_Texto(const QSqlQuery &q, const char *campo)
{
    const QVariant v = q.value(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString();
}

// The digits of a number as typed, leading zeros dropped; `antesDoTraco`: only what comes before
// its first "-" (agency and account keep their check digit after it).
QString URetornoBancarioBaixa_Numero(const QString &texto, bool antesDoTraco)
{
    QString t = texto;
    if (antesDoTraco) {
        const qsizetype i = t.indexOf(QLatin1Char('-'));
        if (i >= 0) {
            t = t.left(i);
        }
    }
    QString d;
    for (const QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            d += c;
        }
    }
    qsizetype z = 0;
    while (z < d.size() && d.at(z) == QLatin1Char('0')) {
        ++z;
    }
    return d.mid(z);
}

// A CPF/CNPJ as the files carry it: punctuation dropped, letters upper case, zeros on the left
// to 14 positions.
QString URetornoBancarioBaixa_Inscricao(const QString &texto)
{
    return InscricaoBoleto(texto).rightJustified(14, QLatin1Char('0'));
}

} // namespace

const QString TBaixaRetorno::StAberto = QStringLiteral("ABERTO");
const QString TBaixaRetorno::StCancelado = QStringLiteral("CANCELADO");
const QString TBaixaRetorno::StBaixadoAnteriormente = QStringLiteral("BAIXADO ANTERIORMENTE");
const QString TBaixaRetorno::StDiferenca = QStringLiteral("DIFERENÇA NOS VALORES");
const QString TBaixaRetorno::StBaixado = QStringLiteral("BAIXADO");
const QString TBaixaRetorno::StSemDataCredito = QStringLiteral("SEM DATA DE CRÉDITO");
const QString TBaixaRetorno::HistoricoTaxa = QStringLiteral("COBRANÇA TAXA BOLETO");

TBaixaRetorno::TBaixaRetorno(TDM1 *dm, TConexao *conexao) : m_dm(dm), m_conexao(conexao) {}

TConexao &TBaixaRetorno::Conexao() const
{
    return m_conexao ? *m_conexao : *URetornoBancarioBaixa_DM(m_dm).ZConnection;
}

qint64 TBaixaRetorno::IdContaDoNossoNumero(const QString &nossoNumero)
{
    const QString n = nossoNumero.trimmed();
    if (n.isEmpty() || n.size() > 18) {
        return 0;
    }
    for (const QChar c : n) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return 0;
        }
    }
    return n.toLongLong();
}

bool TBaixaRetorno::CarregarArquivo(const QString &caminho, const QString &cnpjEmpresa)
{
    const auto recusar = [&](const QString &motivo) {
        Retorno = TRetornoBancario();
        Linhas.clear();
        Totais = TTotaisRetorno();
        Mensage = motivo;
        return false;
    };
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        return recusar(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, f.errorString()));
    }
    // The size is checked before the file is read, and no more than the cap is ever read (a
    // file that grows meanwhile is refused the same).
    const QString grande = QStringLiteral("O arquivo %1 passa de 20 MB e não é lido: não é um arquivo de retorno "
                                          "do banco.")
                               .arg(QFileInfo(caminho).fileName());
    if (f.size() > TamanhoMaximoArquivo) {
        return recusar(grande);
    }
    const QByteArray dados = f.read(TamanhoMaximoArquivo + 1);
    if (dados.size() > TamanhoMaximoArquivo) {
        return recusar(grande);
    }
    return Carregar(dados, cnpjEmpresa);
}

bool TBaixaRetorno::Carregar(const QByteArray &dados, const QString &cnpjEmpresa)
{
    Linhas.clear();
    Totais = TTotaisRetorno();
    m_taxaAvulsa = Currency();
    m_taxaAvulsaLancada = false;
    IdCaixaBanco = 0;
    Mensage.clear();
    Retorno = LerRetornoBancario(dados);
    if (!Retorno.Ok) {
        Mensage = QStringLiteral("O arquivo de retorno não pode ser lido.\r") + Retorno.Erro;
        Retorno.ListadeBoletos.clear();
        return false;
    }
    if (!ConferirConta(cnpjEmpresa)) {
        Retorno.ListadeBoletos.clear();
        return false;
    }
    Listar();
    return true;
}

bool TBaixaRetorno::ConferirConta(const QString &cnpjEmpresa)
{
    const TCedenteRetorno &c = Retorno.Cedente;
    // The beneficiary named by the file (its header or each of its details) is the company.
    const QString empresa = URetornoBancarioBaixa_Inscricao(cnpjEmpresa);
    const bool semEmpresa = InscricaoBoleto(cnpjEmpresa).isEmpty();
    QSet<QString> inscricoes;
    if (!c.CNPJCPF.isEmpty()) {
        inscricoes.insert(c.CNPJCPF);
    }
    for (const TTituloRetorno &t : std::as_const(Retorno.ListadeBoletos)) {
        if (!t.InscricaoCedente.isEmpty()) {
            inscricoes.insert(t.InscricaoCedente);
        }
    }
    for (const QString &i : std::as_const(inscricoes)) {
        if (semEmpresa || URetornoBancarioBaixa_Inscricao(i) != empresa) {
            Mensage = QStringLiteral("O arquivo de retorno é de outro beneficiário: o CPF/CNPJ %1 não é o da "
                                     "empresa.")
                          .arg(i);
            return false;
        }
    }

    const QString agencia = URetornoBancarioBaixa_Numero(c.Agencia, false);
    const QString conta = URetornoBancarioBaixa_Numero(c.Conta, false);
    const QString codigo = URetornoBancarioBaixa_Numero(c.CodigoCedente, false);
    const QString convenio = URetornoBancarioBaixa_Numero(c.Convenio, false);
    TConexao &conexao = Conexao();
    QSqlQuery q = URetornoBancarioBaixa_Exec(
        conexao,
        QStringLiteral("SELECT idCaixa, codBanco, agencia, conta, codigoCedente, convenio FROM caixas "
                       "WHERE tipo = 'B' ORDER BY idCaixa"),
        {});
    const int banco = Retorno.NumeroBanco.toInt();
    if (agencia.isEmpty() && conta.isEmpty() && codigo.isEmpty() && convenio.isEmpty()) {
        Mensage = QStringLiteral("O arquivo de retorno não identifica a conta do beneficiário no banco %1.")
                      .arg(Retorno.NumeroBanco);
        return false;
    }
    while (q.next()) {
        bool ok = false;
        if (URetornoBancarioBaixa_Texto(q, "codBanco").trimmed().toInt(&ok) != banco || !ok) {
            continue;
        }
        // Every identification the file carries must be the account's.
        if ((!agencia.isEmpty() &&
             URetornoBancarioBaixa_Numero(URetornoBancarioBaixa_Texto(q, "agencia"), true) != agencia) ||
            (!conta.isEmpty() &&
             URetornoBancarioBaixa_Numero(URetornoBancarioBaixa_Texto(q, "conta"), true) != conta) ||
            (!codigo.isEmpty() &&
             URetornoBancarioBaixa_Numero(URetornoBancarioBaixa_Texto(q, "codigoCedente"), false) != codigo) ||
            (!convenio.isEmpty() &&
             URetornoBancarioBaixa_Numero(URetornoBancarioBaixa_Texto(q, "convenio"), false) != convenio)) {
            continue;
        }
        IdCaixaBanco = q.value(QStringLiteral("idCaixa")).toInt();
        return true;
    }
    QStringList partes;
    partes << QStringLiteral("banco %1").arg(Retorno.NumeroBanco);
    if (!agencia.isEmpty()) {
        partes << QStringLiteral("agência %1").arg(agencia);
    }
    if (!conta.isEmpty()) {
        partes << QStringLiteral("conta %1").arg(conta);
    }
    if (!codigo.isEmpty()) {
        partes << QStringLiteral("código do beneficiário %1").arg(codigo);
    }
    if (!convenio.isEmpty()) {
        partes << QStringLiteral("convênio %1").arg(convenio);
    }
    Mensage = QStringLiteral("O arquivo de retorno não é de uma conta bancária da empresa (%1).\r"
                             "Confira a conta bancária no cadastro de caixas ou escolha o arquivo certo.")
                  .arg(partes.join(QStringLiteral(", ")));
    return false;
}

void TBaixaRetorno::Listar()
{
    TConexao &conexao = Conexao();
    Linhas.clear();
    Totais = TTotaisRetorno();

    // The listed titles and the accounts they name.
    struct Item
    {
        int index;
        const TTituloRetorno *titulo;
        QString nossoNumero;
        qint64 id;
    };
    QList<Item> itens;
    QList<qint64> ids;
    itens.reserve(Retorno.ListadeBoletos.size());
    ids.reserve(Retorno.ListadeBoletos.size());
    Linhas.reserve(Retorno.ListadeBoletos.size());
    for (int i = 0; i < Retorno.ListadeBoletos.size(); ++i) {
        const TTituloRetorno &t = Retorno.ListadeBoletos.at(i);
        if (t.OcorrenciaOriginal.Tipo == toRetornoDebitoTarifas) {
            Totais.Taxa += t.ValorRecebido;
            m_taxaAvulsa += t.ValorRecebido;
            continue;
        }
        if (t.OcorrenciaOriginal.Tipo == toRetornoRecebimentoInstrucaoAlterarVencimento) {
            continue;
        }
        QString nn = Retorno.TipoCobranca == cobSicred ? t.NossoNumero.mid(3, 5) : t.NossoNumero;
        if (nn.isEmpty()) {
            nn = QStringLiteral("0");
        }
        const qint64 id = IdContaDoNossoNumero(nn);
        itens << Item{i, &t, nn, id};
        if (id > 0) {
            ids << id;
        }
    }

    // The accounts by their exact key, a thousand a statement.
    struct Conta
    {
        QString status;
        qint32 idPessoa = 0;
        QString nome;
        QString codContasCaixa;
        int parcela = 0;
        int qtdeParcelas = 0;
        QDate vencimento;
        Currency valor;
        QDate dtBaixa;
        Currency valBaixa;
    };
    QHash<qint64, Conta> contas;
    contas.reserve(ids.size());
    // One statement for the full batches and one for the rest, each prepared once and run
    // forward only: the file's accounts cost a round trip a thousand, no prepare each.
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    qsizetype preparadas = 0;
    for (qsizetype ini = 0; ini < ids.size(); ini += 1000) {
        const qsizetype n = std::min<qsizetype>(1000, ids.size() - ini);
        if (n != preparadas) {
            QString marcas;
            marcas.reserve(n * 2);
            for (qsizetype k = 0; k < n; ++k) {
                marcas += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            }
            if (!q.prepare(QStringLiteral("SELECT c.idConta, c.status, c.idPessoa, c.codContasCaixa, c.parcela, "
                                          "c.qtdeParcelas, c.dtVencimento, c.valor, p.razaoSocial, c.dtBaixa, "
                                          "c.valBaixa FROM contas c LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa "
                                          "WHERE c.idConta IN (%1)")
                               .arg(marcas))) {
                throw Exception(QStringLiteral("TBaixaRetorno: ") + q.lastError().text());
            }
            preparadas = n;
        }
        for (qsizetype k = 0; k < n; ++k) {
            q.bindValue(int(k), ids.at(ini + k));
        }
        if (!q.exec()) {
            throw Exception(QStringLiteral("TBaixaRetorno: ") + q.lastError().text());
        }
        // Read by position: the columns of the statement above, in its order. The settlement
        // (a moment, dear to convert) is read only where it is looked at: an account settled before.
        while (q.next()) {
            Conta conta;
            conta.status = q.value(1).toString();
            conta.idPessoa = q.value(2).toInt();
            conta.nome = q.value(8).toString();
            conta.codContasCaixa = q.value(3).toString();
            conta.parcela = q.value(4).toInt();
            conta.qtdeParcelas = q.value(5).toInt();
            conta.vencimento = q.value(6).toDate();
            const QVariant valor = q.value(7);
            if (!valor.isNull()) {
                conta.valor = Currency::fromSql(valor.toString());
            }
            if (conta.status == QLatin1String("P")) {
                conta.dtBaixa = q.value(9).toDateTime().date();
                const QVariant valBaixa = q.value(10);
                if (!valBaixa.isNull()) {
                    conta.valBaixa = Currency::fromSql(valBaixa.toString());
                }
            }
            contas.insert(q.value(0).toLongLong(), std::move(conta));
        }
    }

    for (const Item &it : std::as_const(itens)) {
        const TTituloRetorno &t = *it.titulo;
        TLinhaRetorno l;
        l.Index = it.index;
        l.NossoNumero = it.nossoNumero;
        l.DtBaixa = t.DataCredito;
        l.Desconto = t.ValorDesconto;
        l.MoraJuros = t.ValorMoraJuros + t.ValorOutrosCreditos;
        l.Recebido = t.ValorRecebido;
        l.Tarifa = t.ValorDespesaCobranca;
        Totais.Taxa += t.ValorDespesaCobranca;
        const auto c = contas.constFind(it.id);
        if (it.id > 0 && c != contas.cend()) {
            l.IdConta = it.id;
            l.IdPessoa = c->idPessoa;
            l.NomePessoa = c->nome;
            l.CodContasCaixa = c->codContasCaixa;
            l.Parcela = QStringLiteral("%1 / %2")
                            .arg(c->parcela, 3, 10, QLatin1Char('0'))
                            .arg(c->qtdeParcelas, 3, 10, QLatin1Char('0'));
            l.DtVencimento = c->vencimento;
            l.Valor = c->valor;
            if (c->status == QLatin1String("A")) {
                l.Status = StAberto;
                Totais.Aberto += l.Recebido;
                Totais.Total += l.Recebido;
            } else if (c->status == QLatin1String("C")) {
                l.Status = StCancelado;
            } else if (c->status == QLatin1String("P")) {
                l.Status = StBaixadoAnteriormente;
                // Settled on this title's credit date with its amount: by an earlier run over this
                // very file, which booked the file's charges then.
                if (t.DataCredito.isValid() && c->dtBaixa == t.DataCredito && c->valBaixa == t.ValorRecebido) {
                    m_taxaAvulsaLancada = true;
                }
                Totais.Baixadas += l.Recebido;
                Totais.Total += l.Recebido;
            }
        }
        if (l.Recebido < l.Valor - l.Desconto) {
            l.Status = StDiferenca;
        }
        Linhas << l;
    }
}

int TBaixaRetorno::Baixar(const TPedidoBaixaRetorno &pedido)
{
    TDM1 &dm = URetornoBancarioBaixa_DM(m_dm);
    TConexao &conexao = *dm.ZConnection;
    SetCfgCode(conexao, Cfg::contas_tipoPgtoRetornoBoleto, pedido.CodTipoPg);

    int baixadas = 0;
    Currency taxa;
    TBaixa baixa(&dm);
    for (TLinhaRetorno &l : Linhas) {
        const bool semData = l.Status == StSemDataCredito;
        if (l.Status != StAberto && !(semData && pedido.UsarDataFixa)) {
            continue;
        }
        // A title the bank sent without a credit date has no date to be settled on.
        if (!pedido.UsarDataFixa && !l.DtBaixa.isValid()) {
            l.Status = StSemDataCredito;
            continue;
        }
        // Every property is set again for each row: the object keeps what the last row left
        // (the history it read, the amount it cut to what was owed).
        baixa.Historico.clear();
        baixa.IdOperador = pedido.IdOperador;
        baixa.IdCaixa = pedido.IdCaixa;
        baixa.CodTipoPg = pedido.CodTipoPg;
        baixa.IdConta = l.IdConta;
        baixa.DtBaixa =
            pedido.UsarDataFixa ? QDateTime(pedido.DataFixa, QTime::currentTime()) : QDateTime(l.DtBaixa, QTime(0, 0));
        baixa.DtVencimento = l.DtVencimento;
        baixa.Valor = l.Valor;
        baixa.ValDesconto = l.Desconto;
        baixa.ValJuros = l.MoraJuros;
        baixa.ValMulta = Currency();
        baixa.ValBaixa = l.Recebido;
        baixa.CodContasCaixa = l.CodContasCaixa;
        if (!baixa.Baixar(true, false, false)) {
            throw Exception(
                QStringLiteral("A conta %1 do nosso número %2 não foi encontrada.").arg(l.IdConta).arg(l.NossoNumero));
        }
        Totais.Aberto -= l.Recebido;
        Totais.Baixadas += l.Recebido;
        if (baixa.ContaJaBaixada()) {
            // Settled by another workstation since the file was listed.
            l.Status = StBaixadoAnteriormente;
            continue;
        }
        l.Status = StBaixado;
        ++baixadas;
    }
    // The bank debits its charge of every title the file lists, settled here or not (a short
    // payment, a cancelled account), and its fee records: the file's "Taxa". The first run that
    // settles a title of the file books all of it, once (Bradesco, Manual de Procedimentos
    // 4008.524.0121 v08, return detail 176-188; the other banks' returns alike).
    const bool lancarTaxas = baixadas > 0 && !m_taxaAvulsaLancada;
    if (lancarTaxas) {
        taxa = Totais.Taxa;
    }

    if (lancarTaxas && taxa > Currency()) {
        TDataSet *livro = dm.zqLivroCaixa;
        if (!livro) {
            throw Exception(QStringLiteral("O livro caixa do módulo de dados não foi criado."));
        }
        const bool fechado = !livro->Active();
        if (fechado && !AddSQLCondition(*livro, QStringLiteral("(1=2)"), true)) {
            throw Exception(QStringLiteral("Não foi possível abrir o livro caixa."));
        }
        try {
            QDateTime agora = QDateTime::currentDateTime();
            agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
            livro->Append();
            livro->FieldByName(QStringLiteral("dtLancamento"))->SetAsDateTime(agora);
            livro->FieldByName(QStringLiteral("dtCadastro"))->SetAsDateTime(agora);
            livro->FieldByName(QStringLiteral("tipo"))->SetAsString(QStringLiteral("D"));
            livro->FieldByName(QStringLiteral("valor"))->SetAsCurrency(taxa);
            livro->FieldByName(QStringLiteral("codTipoPg"))->SetAsString(pedido.CodTipoPg);
            livro->FieldByName(QStringLiteral("historico"))->SetAsString(HistoricoTaxa);
            livro->FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(pedido.CodContasCaixaTaxa);
            livro->FieldByName(QStringLiteral("caixa"))->SetAsInteger(pedido.IdOperador);
            livro->FieldByName(QStringLiteral("idCaixa"))->SetAsInteger(pedido.IdCaixa);
            livro->Post();
        } catch (...) {
            if (livro->State() == TDataSetState::dsInsert || livro->State() == TDataSetState::dsEdit) {
                livro->Cancel();
            }
            if (fechado) {
                SQLRemoveWhere(*livro, false);
            }
            throw;
        }
        if (fechado) {
            SQLRemoveWhere(*livro, false);
        }
    }
    if (lancarTaxas) {
        m_taxaAvulsaLancada = true;
    }
    return baixadas;
}

QString TBaixaRetorno::Motivo(int index) const
{
    if (index < 0 || index >= Retorno.ListadeBoletos.size()) {
        return QString();
    }
    const TTituloRetorno &t = Retorno.ListadeBoletos.at(index);
    QString m = QStringLiteral("Retorno Remessa: \n") + t.OcorrenciaOriginal.Descricao + QLatin1Char('\n');
    for (const QString &d : t.DescricaoMotivoRejeicaoComando) {
        m += d + QLatin1Char('\n');
    }
    return m;
}
