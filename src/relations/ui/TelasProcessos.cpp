#include "relations/ui/TelasProcessos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "relations/UProcessos.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UUCControls.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlError>
#include <QStandardItemModel>
#include <QTableView>

namespace {

QString TelasProcessos_Destino(QWidget *pai, const QString &titulo, const QString &proposto, const QString &extensao)
{
    QFileDialog d(pai, titulo);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setDefaultSuffix(extensao);
    d.selectFile(proposto);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

} // namespace

TConexao &TelasProcessos_Conexao()
{
    if (TConexao *c = ConexaoCompartilhada()) {
        return *c;
    }
    throw Exception(QStringLiteral("O módulo de dados não foi criado."));
}

QSqlQuery TelasProcessos_Abrir(const QString &sql, const QList<QPair<QString, QVariant>> &parametros)
{
    QSqlQuery q(TelasProcessos_Conexao().Db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Exception(q.lastError().text());
    }
    for (const auto &p : parametros) {
        q.bindValue(p.first, p.second);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

QStandardItem *TelasProcessos_Celula(const QVariant &valor)
{
    auto *c = new QStandardItem;
    if (valor.metaType().id() == QMetaType::QDateTime) {
        c->setText(valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    } else if (!valor.isNull()) {
        c->setText(valor.toString());
    }
    c->setEditable(false);
    return c;
}

QTableView *TelasProcessos_GradeHistorico(QWidget *pai, QObject *dono, QStandardItemModel *&modelo)
{
    modelo = new QStandardItemModel(0, 5, dono);
    modelo->setHorizontalHeaderLabels({QStringLiteral("Data/Hora"), QStringLiteral("Operador"),
                                       QStringLiteral("Status"), QStringLiteral("Arquivo"),
                                       QStringLiteral("Descrição")});
    auto *grade = new QTableView(pai);
    grade->setObjectName(QStringLiteral("dbgHistorico"));
    grade->setModel(modelo);
    return grade;
}

QPushButton *TelasProcessos_BotaoArquivo(QWidget *pai)
{
    auto *b = new QPushButton(pai);
    b->setObjectName(QStringLiteral("dbtArquivo"));
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: blue; text-align: left; }"
                                    "QPushButton:hover { text-decoration: underline; }"));
    b->setEnabled(false);
    return b;
}

void TelasProcessos_CarregarHistorico(QStandardItemModel *modelo, QTableView *grade, QPushButton *arquivo,
                                      const TUCControls *uc, qint64 idProcesso)
{
    const QSignalBlocker bloqueio(grade->selectionModel());
    modelo->removeRows(0, modelo->rowCount());
    arquivo->setText(QString());
    arquivo->setEnabled(false);
    if (idProcesso <= 0) {
        return;
    }
    QSqlQuery q = TelasProcessos_Abrir(
        QStringLiteral("SELECT h.idProcessoHistorico, h.dtHrRegistro, o.login, h.status, "
                       "(SELECT a.nome FROM arquivos a WHERE a.idProcessoHistorico = h.idProcessoHistorico "
                       "ORDER BY a.idArquivo LIMIT 1), h.descricao FROM processos_historico h "
                       "LEFT JOIN acesso_operadores o ON o.idOperador = h.idOperador WHERE h.idProcesso = :id "
                       "ORDER BY h.dtHrRegistro DESC, h.idProcessoHistorico DESC"),
        {{QStringLiteral(":id"), idProcesso}});
    while (q.next()) {
        QList<QStandardItem *> linha{TelasProcessos_Celula(q.value(1)), TelasProcessos_Celula(q.value(2)),
                                     TelasProcessos_Celula(TProcessos::StatusDesc(q.value(3))),
                                     TelasProcessos_Celula(q.value(4)), TelasProcessos_Celula(q.value(5))};
        linha[0]->setData(q.value(0).toLongLong(), Qt::UserRole);
        modelo->appendRow(linha);
    }
    if (modelo->rowCount() > 0) {
        grade->setCurrentIndex(modelo->index(0, 0));
        const QString nome = modelo->item(0, 3)->text();
        arquivo->setText(nome);
        arquivo->setEnabled(!nome.isEmpty() && (!uc || uc->Permitido(QStringLiteral("dbtArquivo"))));
    }
}

void TelasProcessos_BaixarArquivo(QWidget *tela, const TArquivoProcesso &arquivo,
                                  const TelasProcessos_EscolhaDestino &escolher)
{
    if (arquivo.nome.isEmpty() || ShowMessageBox(QStringLiteral("Deseja baixar esse arquivo?"), tela->windowTitle(),
                                                 MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    const QString proposto = TProcessos::NomeProposto(arquivo.nome);
    const auto onde = escolher ? escolher : TelasProcessos_EscolhaDestino(TelasProcessos_Destino);
    const QString destino = onde(tela, QStringLiteral("Salvar arquivo"), proposto, QFileInfo(proposto).suffix());
    if (!destino.isEmpty()) {
        TProcessos::GravarArquivo(destino, arquivo.conteudo);
    }
}

bool TelasProcessos_PodeAgir(const TBaseForm &tela, const QPushButton *botao, const QString &acao)
{
    if (tela.PodeAgir(botao)) {
        return true;
    }
    ShowMessageBox(QStringLiteral("Não é possivel %1 registros").arg(acao), QStringLiteral("Erro"), MsgFlags::Error);
    return false;
}

bool TelasProcessos_HaRegistro(qint64 id)
{
    if (id > 0) {
        return true;
    }
    ShowMessageBox(QStringLiteral("Não existe registro para exibir."), QStringLiteral("Erro"), MsgFlags::Error);
    return false;
}

bool TelasProcessos_ConfirmarApagar(qint64 id)
{
    if (id <= 0) {
        ShowMessageBox(QStringLiteral("A tabela não possui registros."), QStringLiteral("Aviso"), MsgFlags::Error);
        return false;
    }
    return ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), QStringLiteral("Apagar registro"),
                          MsgFlags::Question) == MsgResult::Yes;
}
