#include "relations/ui/UlstCriaProcessos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "relations/UProcessos.h"
#include "relations/ui/TelasProcessos.h"
#include "relations/ui/UfmdCriaProcessos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

void RegistrarDireitosProcessos()
{
    struct Direito
    {
        const char *tela, *controle, *legenda, *grupo;
    };
    const Direito direitos[] = {
        {"lstProcessosBase", "BtnAdd", "Adicionar", "Processos Base"},
        {"lstProcessosBase", "BtnEdit", "Editar", "Processos Base"},
        {"lstProcessosBase", "BtnDelete", "Apagar", "Processos Base"},
        {"fchProcessosBase", "BtnOk", "Salvar", "Processos Base"},
        {"fchProcessosBase", "sePraso", "Alterar Prazo", "Processos Base"},
        {"lstCriaProcessos", "BtnAdd", "Adicionar Processo", "Processos"},
        {"lstCriaProcessos", "BtnEdit", "Editar Processo", "Processos"},
        {"lstCriaProcessos", "BtnDelete", "Apagar Processo", "Processos"},
        {"fmdCriaProcessos", "BtnAdd", "Adicionar Item", "Processos"},
        {"fmdCriaProcessos", "BtnEdit", "Editar Item", "Processos"},
        {"fmdCriaProcessos", "BtnDelete", "Apagar Item", "Processos"},
        {"fmdCriaProcessos", "BtnOk", "Salvar Processo", "Processos"},
        {"fmdCriaProcessos", "btnInserirHistorico", "Inserir no Histórico (I)", "Processos"},
        {"fmdCriaProcessos", "dbtArquivo", "Arquivo", "Processos"},
        {"fchCriaProcessos", "BtnOk", "Salvar Item", "Processos"},
        {"fchCriaProcessos", "btnSelecionarDescricao", "Selecionar Processos Base", "Processos"},
        {"fchCriaProcessos", "sePraso", "Alterar Prazo", "Processos"},
    };
    for (const Direito &d : direitos) {
        TUserControl::RegistrarDireitoExtra({QString::fromLatin1(d.tela), QString::fromLatin1(d.controle),
                                             QString::fromUtf8(d.legenda), QString::fromUtf8(d.grupo)});
    }
}

TlstCriaProcessos::TlstCriaProcessos()
{
    setObjectName(QStringLiteral("lstCriaProcessos"));
    setWindowTitle(QStringLiteral("Lista de Criação de Processos"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    auto *topo = new QHBoxLayout;
    const auto rotulo = [&](const QString &t) { topo->addWidget(new QLabel(t, conteudo)); };
    rotulo(QStringLiteral("Criador"));
    cbCriador = new QComboBox(conteudo);
    cbCriador->setObjectName(QStringLiteral("cbCriador"));
    cbCriador->setMinimumWidth(160);
    topo->addWidget(cbCriador);
    rotulo(QStringLiteral("Proprietário"));
    cbProprietario = new QComboBox(conteudo);
    cbProprietario->setObjectName(QStringLiteral("cbProprietario"));
    cbProprietario->setMinimumWidth(160);
    topo->addWidget(cbProprietario);
    rotulo(QStringLiteral("Data de criação"));
    dtpInicio = new QDateEdit(QDate::currentDate().addMonths(-1), conteudo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    topo->addWidget(dtpInicio);
    rotulo(QStringLiteral(" a "));
    dtpFim = new QDateEdit(QDate::currentDate(), conteudo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    topo->addWidget(dtpFim);
    for (QDateEdit *d : {dtpInicio, dtpFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    topo->addStretch(1);
    v->addLayout(topo);
    fdmProcessos = new QStandardItemModel(0, 9, this);
    fdmProcessos->setHorizontalHeaderLabels({QStringLiteral("Abertura"), QStringLiteral("Fim do prazo"),
                                             QStringLiteral("Encerramento"), QStringLiteral("Cliente"),
                                             QStringLiteral("Descrição"), QStringLiteral("Setor"),
                                             QStringLiteral("Proprietário"), QStringLiteral("Criador"),
                                             QStringLiteral("ID")});
    dbgProcessos = new QTableView(conteudo);
    dbgProcessos->setObjectName(QStringLiteral("dbgProcessos"));
    dbgProcessos->setModel(fdmProcessos);
    PrepararGrade(dbgProcessos);
    v->addWidget(dbgProcessos, 1);
    MontarTela(conteudo, TBarra::Lista);
    BtnPrint->hide();

    // Active user operators: creators as coded items, owners by name after "Todos".
    cbProprietario->addItem(QStringLiteral("Todos"), qint64(0));
    QSqlQuery q = TelasProcessos_Abrir(QStringLiteral("SELECT idOperador, nomeExibicao FROM acesso_operadores WHERE "
                                                      "tipo = 'U' AND status = 0 ORDER BY nomeExibicao"));
    while (q.next()) {
        cbCriador->addItem(QStringLiteral("[%1] %2").arg(q.value(0).toString(), q.value(1).toString()),
                           q.value(0).toLongLong());
        cbProprietario->addItem(q.value(1).toString(), q.value(0).toLongLong());
    }
    cbCriador->setCurrentIndex(cbCriador->findData(IdOperadorLogado.toLongLong()));

    const auto ligar = [this](QPushButton *b, const char *nome, void (TlstCriaProcessos::*m)()) {
        connect(b, &QPushButton::clicked, this, Protegido(this, nome, [this, m] { (this->*m)(); }));
    };
    ligar(BtnAdd, "BtnAddClick", &TlstCriaProcessos::BtnAddClick);
    ligar(BtnEdit, "BtnEditClick", &TlstCriaProcessos::BtnEditClick);
    ligar(BtnDelete, "BtnDeleteClick", &TlstCriaProcessos::BtnDeleteClick);
    ligar(BtnLocalizar, "BtnLocalizarClick", &TlstCriaProcessos::BtnLocalizarClick);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Fechar(); });
    connect(dbgProcessos, &QTableView::doubleClicked, this, [this] { Pressionar(BtnEdit); });
    // The dates take effect with the next change of creator or owner.
    const auto filtrar = [this] { Guard("Filtrar", [this] { Filtrar(); }); };
    connect(cbCriador, &QComboBox::currentIndexChanged, this, filtrar);
    connect(cbProprietario, &QComboBox::currentIndexChanged, this, filtrar);
}

void TlstCriaProcessos::FormShow()
{
    Filtrar();
}

QString TlstCriaProcessos::condicoes(QList<QPair<QString, QVariant>> &parametros) const
{
    // No active creator chosen: the filter has no value and lists nothing.
    const QVariant criador = cbCriador->currentIndex() >= 0 ? cbCriador->currentData() : QVariant(qint64(-1));
    QString w = QStringLiteral("pr.idCriador = :idCriador AND EXISTS (SELECT 1 FROM processos_historico hf WHERE "
                               "hf.idProcesso = pr.idProcesso AND DATE(hf.dtHrRegistro) BETWEEN :inicio AND :fim)");
    parametros << qMakePair(QStringLiteral(":idCriador"), criador)
               << qMakePair(QStringLiteral(":inicio"), QVariant(dtpInicio->date()))
               << qMakePair(QStringLiteral(":fim"), QVariant(dtpFim->date()));
    if (cbProprietario->currentIndex() > 0) {
        w += QStringLiteral(" AND pr.idProprietario = :idProprietario");
        parametros << qMakePair(QStringLiteral(":idProprietario"), cbProprietario->currentData());
    }
    return w;
}

void TlstCriaProcessos::Filtrar()
{
    const qint64 atual = ProcessoAtual();
    TConsultaProcessos c = TProcessos::Consulta(TFiltroProcessos{});
    QList<QPair<QString, QVariant>> parametros;
    const QString w = condicoes(parametros);
    c.sql.replace(QStringLiteral("\nORDER BY pr.idProcesso"), QStringLiteral("\nWHERE ") + w +
                                                                   QStringLiteral("\nORDER BY pr.idProcesso"));
    QSqlQuery q = TelasProcessos_Abrir(c.sql, parametros);
    fdmProcessos->removeRows(0, fdmProcessos->rowCount());
    const QDateTime inicioDoDia(QDate::currentDate(), QTime(0, 0));
    while (q.next()) {
        QList<QStandardItem *> linha;
        for (const char *campo : {"dtHrAbertura", "FimDoPrazo", "dtHrEncerramento", "NomeCliente", "descricao", "Setor",
                                  "Proprietario", "Criador", "idProcesso"}) {
            const QVariant v = q.value(QString::fromLatin1(campo));
            auto *cel = new QStandardItem(v.metaType().id() == QMetaType::QDateTime
                                              ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                              : v.toString());
            cel->setEditable(false);
            linha << cel;
        }
        linha[0]->setData(q.value(QStringLiteral("idProcesso")).toLongLong(), Qt::UserRole);
        const QVariant prazo = q.value(QStringLiteral("FimDoPrazo"));
        QColor cor;
        if (!q.value(QStringLiteral("dtHrEncerramento")).isNull()) {
            cor = QColor(0, 128, 0);
        } else if (!prazo.isNull() && prazo.toDateTime() <= inicioDoDia) {
            cor = QColor(Qt::red);
        }
        if (cor.isValid()) {
            for (QStandardItem *cel : linha) {
                QFont f = cel->font();
                f.setBold(true);
                cel->setFont(f);
                cel->setForeground(cor);
            }
        }
        fdmProcessos->appendRow(linha);
    }
    if (!Posicionar(atual) && fdmProcessos->rowCount() > 0) {
        dbgProcessos->setCurrentIndex(fdmProcessos->index(0, 0));
    }
}

qint64 TlstCriaProcessos::ProcessoAtual() const
{
    const int l = dbgProcessos->currentIndex().row();
    return l >= 0 && l < fdmProcessos->rowCount() ? fdmProcessos->item(l, 0)->data(Qt::UserRole).toLongLong() : 0;
}

bool TlstCriaProcessos::Posicionar(qint64 idProcesso)
{
    for (int l = 0; idProcesso > 0 && l < fdmProcessos->rowCount(); ++l) {
        if (fdmProcessos->item(l, 0)->data(Qt::UserRole).toLongLong() == idProcesso) {
            dbgProcessos->setCurrentIndex(fdmProcessos->index(l, 0));
            return true;
        }
    }
    return false;
}

void TlstCriaProcessos::abrirFicha(qint64 idProcesso)
{
    auto *f = qobject_cast<TfmdCriaProcessos *>(TFormClass::Of<TfmdCriaProcessos>().Abrir());
    if (!f) {
        return;
    }
    if (idProcesso > 0) {
        f->Carregar(idProcesso);
    }
    // Back from the creation screen, the list shows what it saved.
    connect(f, &QObject::destroyed, this, [this] { Guard("Filtrar", [this] { Filtrar(); }); });
}

void TlstCriaProcessos::BtnAddClick()
{
    if (!TelasProcessos_PodeAgir(*this, BtnAdd, QStringLiteral("inserir"))) {
        return;
    }
    abrirFicha(0);
}

void TlstCriaProcessos::BtnEditClick()
{
    if (!TelasProcessos_PodeAgir(*this, BtnEdit, QStringLiteral("editar"))) {
        return;
    }
    const qint64 id = ProcessoAtual();
    if (!TelasProcessos_HaRegistro(id)) {
        return;
    }
    abrirFicha(id);
}

void TlstCriaProcessos::BtnDeleteClick()
{
    if (!TelasProcessos_PodeAgir(*this, BtnDelete, QStringLiteral("Apagar"))) {
        return;
    }
    const qint64 id = ProcessoAtual();
    if (!TelasProcessos_ConfirmarApagar(id)) {
        return;
    }
    TConexao &c = TelasProcessos_Conexao();
    // The items, the history and its files go with the process (cascades).
    if (ExecutarGravacao(&c, [&c, id] {
            QSqlQuery q(c.Db());
            q.prepare(QStringLiteral("DELETE FROM processos WHERE idProcesso = :id"));
            q.bindValue(QStringLiteral(":id"), id);
            if (!q.exec()) {
                throw Exception(q.lastError().text());
            }
            return true;
        }, {})) {
        Filtrar();
    }
}

void TlstCriaProcessos::BtnLocalizarClick()
{
    TlstAuxiliar busca(this, TelasProcessos_Conexao());
    busca.setWindowTitle(QStringLiteral("Busca"));
    QList<QPair<QString, QVariant>> parametros;
    const QString w = condicoes(parametros);
    TDataSet *z = busca.zrqAuxiliar;
    z->SetSQL(QStringList{
        QStringLiteral("SELECT pr.idProcesso AS `ID`, pr.descricao AS `Descrição`, pr.idCriador AS `Cód. Criador`,"),
        QStringLiteral("  cr.login AS `Criador`, pr.idCliente AS `Cód. Cliente`, p.razaoSocial AS `Cliente`,"),
        QStringLiteral("  so.idSetor AS `Cód. Setor`, s.nome AS `Setor`, pr.idProprietario AS `Cód. Proprietário`,"),
        QStringLiteral("  pp.login AS `Proprietario`, %1 AS `DtHr. Abertura`, %2 AS `DtHr. Encerramento`,")
            .arg(TProcessos::SqlAbertura(), TProcessos::SqlEncerramento()),
        QStringLiteral("  %1 AS `Fim Do Prazo`").arg(TProcessos::SqlFimDoPrazo()),
        QStringLiteral("FROM processos pr JOIN acesso_operadores cr ON cr.idOperador = pr.idCriador"),
        QStringLiteral("  JOIN acesso_operadores pp ON pp.idOperador = pr.idProprietario"),
        QStringLiteral("  LEFT JOIN setores_por_operador so ON so.idOperador = pr.idProprietario"),
        QStringLiteral("  LEFT JOIN setores s ON s.idSetor = so.idSetor LEFT JOIN pessoas p ON p.idPessoa = pr.idCliente"),
        QStringLiteral("WHERE ") + w,
        QStringLiteral("  AND (pr.idProcesso LIKE '%%' OR pr.descricao LIKE '%%' OR pr.idCriador LIKE '%%'"),
        QStringLiteral("  OR cr.login LIKE '%%' OR pr.idCliente LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR so.idSetor LIKE '%%' OR s.nome LIKE '%%' OR pr.idProprietario LIKE '%%'"),
        QStringLiteral("  OR pp.login LIKE '%%')"),
        QStringLiteral("ORDER BY pr.idProcesso")});
    for (const auto &p : parametros) {
        z->SetParam(p.first.mid(1), p.second);
    }
    busca.fTamanhoCampo = QStringList{QStringLiteral("60"), QStringLiteral("210"), QStringLiteral("60"),
                                      QStringLiteral("84"), QStringLiteral("60"), QStringLiteral("150"),
                                      QStringLiteral("60"), QStringLiteral("126"), QStringLiteral("60"),
                                      QStringLiteral("84"), QStringLiteral("110"), QStringLiteral("110"),
                                      QStringLiteral("110")};
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    Posicionar(z->FieldByName(QStringLiteral("ID"))->AsString().toLongLong());
    dbgProcessos->setFocus();
}

bool TlstCriaProcessos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    return TeclaDeLista(event, focused, dbgProcessos, false);
}
