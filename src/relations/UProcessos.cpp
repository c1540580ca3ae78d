#include "relations/UProcessos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UBackupRestore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

void UProcessos_Executar(QSqlQuery &q, const QString &onde)
{
    if (!q.exec()) {
        throw Exception(QStringLiteral("TProcessos.") + onde + QStringLiteral(":\r") + q.lastError().text());
    }
}

QSqlQuery UProcessos_Preparar(TConexao &c, const QString &sql)
{
    QSqlQuery q(c.Db());
    q.prepare(sql);
    return q;
}

QString UProcessos_Historico(int status, const char *agregado)
{
    return QStringLiteral("(SELECT %1(h.dtHrRegistro) FROM processos_historico h WHERE h.idProcesso = pr.idProcesso "
                          "AND h.status = %2)")
        .arg(QLatin1String(agregado))
        .arg(status);
}

QString UProcessos_Existe(int status)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM processos_historico h WHERE h.idProcesso = pr.idProcesso AND "
                          "h.status = %1)")
        .arg(status);
}

} // namespace

TProcessos::TProcessos(TConexao &conexao, qint64 idOperador, const QString &caption)
    : m_conexao(conexao), m_idOperador(idOperador), m_caption(caption)
{
}

// --- Statements --------------------------------------------------------------------------------

QString TProcessos::SqlAbertura()
{
    return UProcessos_Historico(shCriacao, "MIN");
}

QString TProcessos::SqlEncerramento()
{
    return UProcessos_Historico(shEncerramento, "MAX");
}

QString TProcessos::SqlFimDoPrazo()
{
    return QStringLiteral("DATE_ADD(%1, INTERVAL (SELECT MIN(i.praso) FROM processos_itens i WHERE i.idProcesso = "
                          "pr.idProcesso AND i.conclusao IS NULL) DAY)")
        .arg(SqlAbertura());
}

QString TProcessos::SqlFechado()
{
    return UProcessos_Existe(shEncerramento);
}

QString TProcessos::SqlLido()
{
    return UProcessos_Existe(shVisualizacao);
}

QString TProcessos::SqlAtrasado()
{
    return QStringLiteral("(%1 < CURDATE())").arg(SqlFimDoPrazo());
}

QString TProcessos::SqlPendente()
{
    return QStringLiteral("((NOT %1 AND NOT %2) OR %3)").arg(SqlLido(), SqlFechado(), SqlAtrasado());
}

TConsultaProcessos TProcessos::Consulta(const TFiltroProcessos &f)
{
    TConsultaProcessos r;
    QStringList where;
    const auto param = [&r](const QString &nome, const QVariant &v) { r.parametros.append({nome, v}); };
    if (f.idProprietario > 0) {
        where << QStringLiteral("pr.idProprietario = :idProprietario");
        param(QStringLiteral(":idProprietario"), f.idProprietario);
    }
    if (f.idCriador > 0) {
        where << QStringLiteral("pr.idCriador = :idCriador");
        param(QStringLiteral(":idCriador"), f.idCriador);
    }
    if (f.idSetor > 0) {
        where << QStringLiteral("so.idSetor = :idSetor");
        param(QStringLiteral(":idSetor"), f.idSetor);
    }
    if (f.idCliente > 0) {
        where << QStringLiteral("pr.idCliente = :idCliente");
        param(QStringLiteral(":idCliente"), f.idCliente);
    }
    const auto periodo = [&] {
        where << QStringLiteral("DATE(%1) BETWEEN :inicio AND :fim").arg(SqlAbertura());
        param(QStringLiteral(":inicio"), f.inicio);
        param(QStringLiteral(":fim"), f.fim);
    };
    switch (f.status) {
    case TStatusFiltro::Todos:
        break;
    case TStatusFiltro::Pendentes:
        where << (f.pendentesSemNaoEncerrado ? QStringLiteral("(NOT %1 OR %2)").arg(SqlLido(), SqlAtrasado())
                                             : SqlPendente());
        break;
    case TStatusFiltro::EmAberto:
        where << QStringLiteral("NOT ") + SqlFechado();
        periodo();
        break;
    case TStatusFiltro::Conferido:
        where << QStringLiteral("NOT ") + SqlFechado()
              << QStringLiteral("EXISTS (SELECT 1 FROM processos_itens i WHERE i.idProcesso = pr.idProcesso AND "
                                "i.conclusao IS NOT NULL)");
        periodo();
        break;
    case TStatusFiltro::Encerrado:
        where << SqlFechado();
        periodo();
        break;
    }
    r.sql =
        QStringList{
            QStringLiteral("SELECT pr.idProcesso, pr.idCriador, pr.idCliente, pr.idProprietario, pr.descricao,"),
            QStringLiteral("  %1 AS dtHrAbertura,").arg(SqlAbertura()),
            QStringLiteral("  %1 AS dtHrEncerramento,").arg(SqlEncerramento()),
            QStringLiteral("  %1 AS FimDoPrazo,").arg(SqlFimDoPrazo()),
            QStringLiteral("  cr.login AS Criador, pp.login AS Proprietario, so.idSetor, s.nome AS Setor,"),
            QStringLiteral("  p.razaoSocial AS NomeCliente"),
            QStringLiteral("FROM processos pr"),
            QStringLiteral("JOIN acesso_operadores cr ON cr.idOperador = pr.idCriador"),
            QStringLiteral("JOIN acesso_operadores pp ON pp.idOperador = pr.idProprietario"),
            QStringLiteral("LEFT JOIN setores_por_operador so ON so.idOperador = pr.idProprietario"),
            QStringLiteral("LEFT JOIN setores s ON s.idSetor = so.idSetor"),
            QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = pr.idCliente"),
            where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral("\n  AND ")),
            QStringLiteral("ORDER BY pr.idProcesso"),
        }
            .join(QLatin1Char('\n'));
    return r;
}

QList<qint64> TProcessos::Listar(const TFiltroProcessos &filtro) const
{
    const TConsultaProcessos c = Consulta(filtro);
    QSqlQuery q = UProcessos_Preparar(m_conexao, c.sql);
    for (const auto &p : c.parametros) {
        q.bindValue(p.first, p.second);
    }
    UProcessos_Executar(q, QStringLiteral("Listar"));
    QList<qint64> r;
    while (q.next()) {
        r.append(q.value(0).toLongLong());
    }
    return r;
}

int TProcessos::Pendentes(qint64 idProprietario) const
{
    QSqlQuery q = UProcessos_Preparar(
        m_conexao,
        QStringLiteral("SELECT COUNT(*) FROM processos pr WHERE pr.idProprietario = :id AND ") + SqlPendente());
    q.bindValue(QStringLiteral(":id"), idProprietario);
    UProcessos_Executar(q, QStringLiteral("Pendentes"));
    return q.next() ? q.value(0).toInt() : 0;
}

QString TProcessos::StatusDesc(const QVariant &status)
{
    bool ok = false;
    const int s = status.toInt(&ok);
    if (!ok || status.isNull()) {
        return QString();
    }
    switch (s) {
    case shCriacao:
        return QStringLiteral("Criação");
    case shVisualizacao:
        return QStringLiteral("Visualização");
    case shEncerramento:
        return QStringLiteral("Encerramento");
    case shAtualizacao:
        return QStringLiteral("Atualização");
    default:
        return QString();
    }
}

QString TProcessos::NumeroItem(int idItem)
{
    return QStringLiteral("%1").arg(idItem, 3, 10, QLatin1Char('0'));
}

// --- Operations --------------------------------------------------------------------------------

bool TProcessos::temStatus(qint64 idProcesso, int status) const
{
    QSqlQuery q = UProcessos_Preparar(m_conexao, QStringLiteral("SELECT 1 FROM processos_historico WHERE idProcesso = "
                                                                ":id AND status = :status LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    q.bindValue(QStringLiteral(":status"), status);
    UProcessos_Executar(q, QStringLiteral("Historico"));
    return q.next();
}

qint64 TProcessos::inserirHistorico(qint64 idProcesso, int status, const QVariant &descricao)
{
    QSqlQuery q =
        UProcessos_Preparar(m_conexao, QStringLiteral("INSERT INTO processos_historico (idProcesso, idOperador, "
                                                      "dtHrRegistro, status, descricao) VALUES (:id, :op, "
                                                      "CURRENT_TIMESTAMP, :status, :descricao)"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    q.bindValue(QStringLiteral(":op"), m_idOperador);
    q.bindValue(QStringLiteral(":status"), status);
    q.bindValue(QStringLiteral(":descricao"), descricao);
    UProcessos_Executar(q, QStringLiteral("InserirNoHistorico"));
    return q.lastInsertId().toLongLong();
}

void TProcessos::travarProcesso(qint64 idProcesso) const
{
    QSqlQuery q = UProcessos_Preparar(
        m_conexao, QStringLiteral("SELECT idProcesso FROM processos WHERE idProcesso = :id FOR UPDATE"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    UProcessos_Executar(q, QStringLiteral("Travar"));
    if (!q.next()) {
        throw Exception(QStringLiteral("Processo não encontrado."));
    }
}

bool TProcessos::ChecaDados(qint64 idProcesso) const
{
    QSqlQuery q =
        UProcessos_Preparar(m_conexao, QStringLiteral("SELECT 1 FROM processos_itens WHERE idProcesso = :id LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    UProcessos_Executar(q, QStringLiteral("ChecaDados"));
    if (q.next()) {
        return true;
    }
    ShowMessageBox(QStringLiteral("Adicione um Processo!"), m_caption, MsgFlags::Error);
    return false;
}

bool TProcessos::HistoricoCriacao(qint64 idProcesso)
{
    if (temStatus(idProcesso, shCriacao)) {
        return false;
    }
    inserirHistorico(idProcesso, shCriacao, QVariant());
    return true;
}

TOperadorProcesso TProcessos::DistribuirProcesso(qint64 idSetor) const
{
    QString sql = QStringLiteral("SELECT o.idOperador, o.login, (SELECT COUNT(*) FROM processos p WHERE "
                                 "p.idProprietario = o.idOperador) AS qtde FROM acesso_operadores o "
                                 "WHERE o.status = 0 AND EXISTS (SELECT 1 FROM setores_por_operador so WHERE "
                                 "so.idOperador = o.idOperador AND so.processos = 1");
    if (idSetor > 0) {
        sql += QStringLiteral(" AND so.idSetor = :idSetor");
    }
    // Ties go to the lowest key, so that every workstation chooses alike.
    sql += QStringLiteral(") ORDER BY qtde, o.idOperador LIMIT 1");
    QSqlQuery q = UProcessos_Preparar(m_conexao, sql);
    if (idSetor > 0) {
        q.bindValue(QStringLiteral(":idSetor"), idSetor);
    }
    UProcessos_Executar(q, QStringLiteral("DistribuirProcesso"));
    if (!q.next()) {
        throw Exception(idSetor > 0 ? QStringLiteral("Nenhum operador do setor escolhido participa de processos.\r"
                                                     "Escolha o proprietário.")
                                    : QStringLiteral("Nenhum operador participa de processos.\r"
                                                     "Escolha o proprietário."));
    }
    return {q.value(0).toLongLong(), q.value(1).toString()};
}

int TProcessos::ProximoItem(qint64 idProcesso)
{
    travarProcesso(idProcesso);
    QSqlQuery q = UProcessos_Preparar(
        m_conexao, QStringLiteral("SELECT COALESCE(MAX(idItem), 0) + 1 FROM processos_itens WHERE idProcesso = :id"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    UProcessos_Executar(q, QStringLiteral("ProximoItem"));
    return q.next() ? q.value(0).toInt() : 1;
}

qint64 TProcessos::AdicionarItem(qint64 idProcesso, const QString &descricao, int praso, qint64 idProcessoBase)
{
    TUnidadeTrabalho unidade(m_conexao);
    const int item = ProximoItem(idProcesso);
    QSqlQuery q = UProcessos_Preparar(
        m_conexao, QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, idProcessoBase, "
                                  "descricao, praso) VALUES (:id, :item, :base, :descricao, :praso)"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    q.bindValue(QStringLiteral(":item"), item);
    q.bindValue(QStringLiteral(":base"),
                idProcessoBase > 0 ? QVariant(idProcessoBase) : QVariant(QMetaType(QMetaType::LongLong)));
    q.bindValue(QStringLiteral(":descricao"), descricao);
    q.bindValue(QStringLiteral(":praso"), praso);
    UProcessos_Executar(q, QStringLiteral("AdicionarItem"));
    const qint64 id = q.lastInsertId().toLongLong();
    unidade.Manter();
    return id;
}

qint64 TProcessos::InserirNoHistorico(qint64 idProcesso, const QString &texto, const QString &caminhoArquivo)
{
    QByteArray conteudo;
    QString nome;
    if (!caminhoArquivo.isEmpty()) {
        QFile f(caminhoArquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            throw Exception(
                QStringLiteral("Não foi possível ler o arquivo \"%1\":\r%2").arg(caminhoArquivo, f.errorString()));
        }
        const qint64 tamanho = f.size();
        QSqlQuery lim(m_conexao.Db());
        if (!lim.exec(QStringLiteral("SELECT @@max_allowed_packet")) || !lim.next()) {
            throw Exception(QStringLiteral("TProcessos.InserirNoHistorico:\r") + lim.lastError().text());
        }
        // Not what one statement takes now, but what the backup can load again: the dump writes
        // the bytes escaped, up to twice as many, in one statement.
        const qint64 limite = MaiorConteudoRestauravel(lim.value(0).toLongLong());
        if (limite > 0 && tamanho > limite) {
            throw Exception(QStringLiteral("O arquivo tem %1 bytes, acima do limite de %2 bytes que o backup deste "
                                           "servidor consegue restaurar.\rNada foi gravado.")
                                .arg(tamanho)
                                .arg(limite));
        }
        conteudo = f.readAll();
        if (f.error() != QFileDevice::NoError || conteudo.size() != tamanho) {
            throw Exception(
                QStringLiteral("Não foi possível ler o arquivo \"%1\":\r%2").arg(caminhoArquivo, f.errorString()));
        }
        nome = NomeParaGuardar(QFileInfo(caminhoArquivo).fileName());
    }
    TUnidadeTrabalho unidade(m_conexao);
    const qint64 idHistorico = inserirHistorico(idProcesso, shAtualizacao, texto);
    if (!caminhoArquivo.isEmpty()) {
        QSqlQuery q = UProcessos_Preparar(m_conexao, QStringLiteral("INSERT INTO arquivos (idProcessoHistorico, nome, "
                                                                    "conteudo) VALUES (:id, :nome, :conteudo)"));
        q.bindValue(QStringLiteral(":id"), idHistorico);
        q.bindValue(QStringLiteral(":nome"), nome);
        q.bindValue(QStringLiteral(":conteudo"), conteudo);
        UProcessos_Executar(q, QStringLiteral("InserirNoHistorico"));
    }
    unidade.Manter();
    return idHistorico;
}

bool TProcessos::MarcarComoLido(qint64 idProcesso)
{
    if (idProcesso <= 0 || temStatus(idProcesso, shVisualizacao)) {
        return false;
    }
    TUnidadeTrabalho unidade(m_conexao);
    // Another workstation may have read it since the check above: looked at again with the
    // process's row held, so the entry is written once.
    travarProcesso(idProcesso);
    if (temStatus(idProcesso, shVisualizacao)) {
        unidade.Desfazer();
        return false;
    }
    inserirHistorico(idProcesso, shVisualizacao, QStringLiteral("Leitura do processo"));
    unidade.Confirmar();
    return true;
}

bool TProcessos::ConcluirItem(qint64 idProcessoItem)
{
    TUnidadeTrabalho unidade(m_conexao);
    QSqlQuery q =
        UProcessos_Preparar(m_conexao, QStringLiteral("SELECT idProcesso, idItem FROM processos_itens WHERE "
                                                      "idProcessoItem = :id AND conclusao IS NULL FOR UPDATE"));
    q.bindValue(QStringLiteral(":id"), idProcessoItem);
    UProcessos_Executar(q, QStringLiteral("ConcluirItem"));
    if (!q.next()) {
        return false;
    }
    const qint64 idProcesso = q.value(0).toLongLong();
    const int item = q.value(1).toInt();
    QSqlQuery u = UProcessos_Preparar(
        m_conexao, QStringLiteral("UPDATE processos_itens SET conclusao = :agora WHERE idProcessoItem = :id"));
    u.bindValue(QStringLiteral(":agora"), QDateTime::currentDateTime());
    u.bindValue(QStringLiteral(":id"), idProcessoItem);
    UProcessos_Executar(u, QStringLiteral("ConcluirItem"));
    inserirHistorico(idProcesso, shAtualizacao, QStringLiteral("Concluído item ") + NumeroItem(item));
    unidade.Confirmar();
    return true;
}

bool TProcessos::ReabrirItem(qint64 idProcessoItem, bool *reaberto)
{
    if (reaberto) {
        *reaberto = false;
    }
    if (idProcessoItem <= 0) {
        return false;
    }
    if (ShowMessageBox(QStringLiteral("Deseja reabrir o Item?"), m_caption, MsgFlags::Question) != MsgResult::Yes) {
        return false;
    }
    TUnidadeTrabalho unidade(m_conexao);
    QSqlQuery q = UProcessos_Preparar(m_conexao, QStringLiteral("SELECT idProcesso, idItem FROM processos_itens WHERE "
                                                                "idProcessoItem = :id FOR UPDATE"));
    q.bindValue(QStringLiteral(":id"), idProcessoItem);
    UProcessos_Executar(q, QStringLiteral("ReabrirItem"));
    if (!q.next()) {
        return false;
    }
    const qint64 idProcesso = q.value(0).toLongLong();
    const int item = q.value(1).toInt();
    QSqlQuery u = UProcessos_Preparar(
        m_conexao, QStringLiteral("UPDATE processos_itens SET conclusao = NULL WHERE idProcessoItem = :id"));
    u.bindValue(QStringLiteral(":id"), idProcessoItem);
    UProcessos_Executar(u, QStringLiteral("ReabrirItem"));
    inserirHistorico(idProcesso, shAtualizacao, QStringLiteral("Reaberto item ") + NumeroItem(item));
    QSqlQuery d =
        UProcessos_Preparar(m_conexao, QStringLiteral("DELETE FROM processos_historico WHERE idProcesso = :id "
                                                      "AND status = 3 ORDER BY idProcessoHistorico LIMIT 1"));
    d.bindValue(QStringLiteral(":id"), idProcesso);
    UProcessos_Executar(d, QStringLiteral("ReabrirItem"));
    const bool removido = d.numRowsAffected() > 0;
    unidade.Confirmar();
    if (reaberto) {
        *reaberto = true;
    }
    return removido;
}

bool TProcessos::EncerrarProcesso(qint64 idProcesso)
{
    if (idProcesso <= 0) {
        return false;
    }
    QSqlQuery q = UProcessos_Preparar(m_conexao, QStringLiteral("SELECT 1 FROM processos_itens WHERE idProcesso = :id "
                                                                "AND conclusao IS NULL LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), idProcesso);
    UProcessos_Executar(q, QStringLiteral("EncerrarProcesso"));
    if (q.next()) {
        ShowMessageBox(QStringLiteral("Um ou mais itens não foram concluídos"), m_caption, MsgFlags::Information);
        return false;
    }
    if (ShowMessageBox(QStringLiteral("Deseja encerrar o processo?"), m_caption, MsgFlags::Question) !=
        MsgResult::Yes) {
        return false;
    }
    if (temStatus(idProcesso, shEncerramento)) {
        return false;
    }
    TUnidadeTrabalho unidade(m_conexao);
    // After the question, with the process's row held: another workstation may have closed it,
    // or reopened one of its items, meanwhile.
    travarProcesso(idProcesso);
    if (temStatus(idProcesso, shEncerramento)) {
        unidade.Desfazer();
        return false;
    }
    UProcessos_Executar(q, QStringLiteral("EncerrarProcesso"));
    if (q.next()) {
        unidade.Desfazer();
        ShowMessageBox(QStringLiteral("Um ou mais itens não foram concluídos"), m_caption, MsgFlags::Information);
        return false;
    }
    inserirHistorico(idProcesso, shEncerramento, QVariant());
    unidade.Confirmar();
    return true;
}

int TProcessos::ApagarProcessos(const QDate &hoje)
{
    TUnidadeTrabalho unidade(m_conexao);
    QDate dia = hoje;
    if (!dia.isValid()) {
        QSqlQuery c(m_conexao.Db());
        if (!c.exec(QStringLiteral("SELECT CURDATE()")) || !c.next()) {
            throw Exception(QStringLiteral("TProcessos.ApagarProcessos:\r") + c.lastError().text());
        }
        dia = c.value(0).toDate();
    }
    QSqlQuery q = UProcessos_Preparar(m_conexao, QStringLiteral("DELETE FROM processos WHERE idProcesso IN (SELECT "
                                                                "h.idProcesso FROM processos_historico h WHERE "
                                                                "h.status = 3 AND DATE(h.dtHrRegistro) < :limite)"));
    q.bindValue(QStringLiteral(":limite"), dia.addYears(-1));
    UProcessos_Executar(q, QStringLiteral("ApagarProcessos"));
    const int n = q.numRowsAffected();
    unidade.Confirmar();
    return n;
}

// --- Attachments -------------------------------------------------------------------------------

TArquivoProcesso TProcessos::Arquivo(qint64 idProcessoHistorico) const
{
    QSqlQuery q =
        UProcessos_Preparar(m_conexao, QStringLiteral("SELECT nome, conteudo FROM arquivos WHERE "
                                                      "idProcessoHistorico = :id ORDER BY idArquivo LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), idProcessoHistorico);
    UProcessos_Executar(q, QStringLiteral("Arquivo"));
    TArquivoProcesso r;
    if (q.next()) {
        r.nome = q.value(0).toString();
        r.conteudo = q.value(1).toByteArray();
    }
    return r;
}

QString TProcessos::NomeProposto(const QString &nomeGuardado)
{
    QString limpo;
    for (const QChar c : nomeGuardado) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            continue;
        }
        limpo += c;
    }
    limpo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList partes = limpo.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString nome = partes.isEmpty() ? QString() : partes.last().trimmed();
    if (nome == QLatin1String(".") || nome == QLatin1String("..")) {
        nome.clear();
    }
    // A name of dots alone, or one that starts with them, would hide itself or climb.
    while (nome.startsWith(QLatin1Char('.'))) {
        nome.remove(0, 1);
    }
    nome.remove(QLatin1Char(':'));
    return nome.isEmpty() ? QStringLiteral("arquivo") : nome;
}

QString TProcessos::NomeParaGuardar(const QString &nomeArquivo)
{
    constexpr int limite = 50;
    if (nomeArquivo.size() <= limite) {
        return nomeArquivo;
    }
    const int ponto = nomeArquivo.lastIndexOf(QLatin1Char('.'));
    const QString extensao = ponto > 0 ? nomeArquivo.mid(ponto) : QString();
    if (extensao.isEmpty() || extensao.size() >= limite / 2) {
        return nomeArquivo.left(limite);
    }
    return nomeArquivo.left(limite - extensao.size()) + extensao;
}

void TProcessos::GravarArquivo(const QString &caminho, const QByteArray &conteudo)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit()) {
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\":\r%2").arg(caminho, f.errorString()));
    }
}
