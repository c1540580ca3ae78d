#include "finance/URetornoBancarioBaixa.h"

#include "core/Blo.Diferenca.h"
#include "core/Dto.Diferenca.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "finance/Blo.LivroCaixa.h"
#include "finance/Dto.LivroCaixa.h"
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

// A cash-book row of the run; its key.
qint64 URetornoBancarioBaixa_Livro(TConexao &c, const QDateTime &lancamento, const QString &tipo, Currency valor,
                                   const QString &historico, const QString &codContasCaixa,
                                   const TPedidoBaixaRetorno &p)
{
    QDateTime agora = QDateTime::currentDateTime();
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    TLivroCaixaDto livro;
    livro.DtLancamento.SetValue(lancamento.isValid() ? lancamento : agora);
    livro.DtCadastro.SetValue(agora);
    livro.Tipo.SetValue(tipo);
    livro.Valor.SetValue(valor);
    livro.Historico.SetValue(historico);
    livro.CodContasCaixa.SetValue(codContasCaixa);
    livro.Caixa.SetValue(p.IdOperador);
    livro.IdCaixa.SetValue(p.IdCaixa);
    livro.DocGerador.SetValue(QString());
    livro.CodTipoPg.SetValue(p.CodTipoPg);
    livro.Leitura.SetValue(Currency());
    TLivroCaixaBlo livros(&c);
    livros.SetDto(&livro);
    const TReturnBoolean r = livros.Insert();
    if (r.HasError) {
        throw Exception(QStringLiteral("TBaixaRetorno: ") + r.Mensage);
    }
    return livro.IdLivroCaixa.Value();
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

QString TBaixaRetorno::HistoricoExcesso(qint64 idConta)
{
    return QStringLiteral("CRÉDITO DO CLIENTE: PAGO A MAIS NA CONTA %1 (RETORNO BANCÁRIO)").arg(idConta);
}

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
    const bool ok = Carregar(dados, cnpjEmpresa);
    NomeArquivo = QFileInfo(caminho).fileName();
    return ok;
}

bool TBaixaRetorno::Carregar(const QByteArray &dados, const QString &cnpjEmpresa)
{
    Linhas.clear();
    Totais = TTotaisRetorno();
    NomeArquivo.clear();
    IdCaixaBanco = 0;
    Mensage.clear();
    m_dados = dados;
    m_digest.clear();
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
        // Every record's charge is debited, a fee-debit record's too: its tariff is in the
        // layout's charge field (Bradesco 176-188 "para os códigos de ocorrência 02 e 28",
        // FEBRABAN 240 segment T 199-213 "valor da tarifa/custas"); its "valor pago" is no debit.
        Totais.Taxa += t.ValorDespesaCobranca + t.ValorOutrasDespesas;
        if (t.OcorrenciaOriginal.Tipo == toRetornoDebitoTarifas ||
            t.OcorrenciaOriginal.Tipo == toRetornoRecebimentoInstrucaoAlterarVencimento) {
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
                                          "c.qtdeParcelas, c.dtVencimento, c.valor, p.razaoSocial FROM contas c "
                                          "LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa WHERE c.idConta IN (%1)")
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
        // Read by position: the columns of the statement above, in its order.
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
        l.MoraJuros = t.ValorMoraJuros + t.ValorMulta + t.ValorOutrosCreditos;
        l.Multa = t.ValorMulta;
        l.Recebido = t.ValorRecebido;
        l.Tarifa = t.ValorDespesaCobranca + t.ValorOutrasDespesas;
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

const QString &TBaixaRetorno::Digest() const
{
    // Computed when the file is written off, not when it is listed: reading stays as fast as the
    // file's fields.
    if (m_digest.isEmpty()) {
        m_digest = DigestRetorno(m_dados);
    }
    return m_digest;
}

bool TBaixaRetorno::RegistrarArquivo(TConexao &conexao, const TPedidoBaixaRetorno &pedido)
{
    // The digest is the file's unique key: the insert of a record that another workstation is
    // writing waits for that workstation's commit (and then is ignored) or rollback (and then is
    // this one's). IGNORE turns only the duplicate into "no row".
    const TCedenteRetorno &c = Retorno.Cedente;
    const auto data = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); };
    QSqlQuery q = URetornoBancarioBaixa_Exec(
        conexao,
        QStringLiteral(
            "INSERT IGNORE INTO retornos_bancarios (digest, idCaixa, codBanco, agencia, conta, codigoCedente, "
            "convenio, numeroArquivo, dtArquivo, arquivo, valorTaxa, dtLeitura, idOperador) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, NOW(), ?)"),
        {Digest(), IdCaixaBanco, Retorno.NumeroBanco, c.Agencia, c.Conta, c.CodigoCedente, c.Convenio,
         Retorno.NumeroArquivo, data(Retorno.DataArquivo), NomeArquivo.left(255), pedido.IdOperador});
    return q.numRowsAffected() == 1;
}

int TBaixaRetorno::Baixar(const TPedidoBaixaRetorno &pedido)
{
    TDM1 &dm = URetornoBancarioBaixa_DM(m_dm);
    TConexao &conexao = *dm.ZConnection;
    // The file is recorded before anything else is written: a second workstation running the
    // same file waits here until this one's unit of work ends.
    const bool primeiraVez = Retorno.Ok && RegistrarArquivo(conexao, pedido);
    SetCfgCode(conexao, Cfg::contas_tipoPgtoRetornoBoleto, pedido.CodTipoPg);

    int baixadas = 0;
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
        // The interest and the fine as the file gives them.
        baixa.ValJuros = l.MoraJuros - l.Multa;
        baixa.ValMulta = l.Multa;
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
        // The write-off takes no more than the amount, interest and fine; the bank credited what
        // the payer paid: the rest is the customer's credit, in the ledger and in the cash book.
        const Currency excesso = l.Recebido - baixa.ValBaixa;
        if (excesso > Currency()) {
            if (l.IdPessoa > 0) {
                TDiferencaBlo diferenca(&conexao);
                TDiferencaDto *d = diferenca.Registro();
                d->IdPessoa.SetValue(l.IdPessoa);
                d->DtBase.SetValue(baixa.DtBaixa.date());
                d->Tipo.SetValue(QStringLiteral("C"));
                d->VValor.SetValue(excesso);
                d->Historico.SetValue(HistoricoExcesso(l.IdConta));
                const TReturnBoolean r = diferenca.Insert();
                if (r.HasError) {
                    throw Exception(QStringLiteral("TBaixaRetorno: ") + r.Mensage);
                }
            }
            URetornoBancarioBaixa_Livro(conexao, baixa.DtBaixa, QStringLiteral("C"), excesso,
                                        HistoricoExcesso(l.IdConta), l.CodContasCaixa, pedido);
        }
        l.Status = StBaixado;
        ++baixadas;
    }

    // What the bank debited for the file, once: by the file's record, whatever its titles'
    // states (Bradesco, Manual de Procedimentos 4008.524.0121 v08, return detail 176-188 and
    // 189-201; FEBRABAN CNAB 240 segment T 199-213 and U 108-122; the other banks' returns alike).
    if (primeiraVez && Totais.Taxa > Currency()) {
        const qint64 livro = URetornoBancarioBaixa_Livro(conexao, QDateTime(), QStringLiteral("D"), Totais.Taxa,
                                                         HistoricoTaxa, pedido.CodContasCaixaTaxa, pedido);
        URetornoBancarioBaixa_Exec(conexao,
                                   QStringLiteral("UPDATE retornos_bancarios SET idLivroCaixa = ?, valorTaxa = ? "
                                                  "WHERE digest = ?"),
                                   {livro, Totais.Taxa.toFixed(2), Digest()});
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
